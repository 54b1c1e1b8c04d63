/*
 * Tests a clickable logo that takes all its measures from one height and, when pressed, asks for
 * its website to be opened. Each test builds its own link; where an address is checked,
 * setWebsite() comes first, because tool tip, accessible name and signal all draw on it. Without
 * artwork the link falls back to a wordmark, and cleanup() ends that state after each test.
 */
#include "TestEnvironment.h"

#include "ui/motion/Artwork.h"
#include "ui/motion/LogoLink.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

class TestLogoLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Artwork::setOverrideMissing(false); }

    void addressWithoutScheme_data()
    {
        QTest::addColumn<QUrl>("website");
        QTest::addColumn<QString>("expected");
        // The scheme and a lone trailing slash are dropped, while a path and a port stay.
        QTest::newRow("brand") << QUrl(u"https://brightfin.studio"_s) << u"brightfin.studio"_s;
        QTest::newRow("trailing slash") << QUrl(u"https://brightfin.studio/"_s) << u"brightfin.studio"_s;
        QTest::newRow("path") << QUrl(u"https://example.org/de"_s) << u"example.org/de"_s;
        QTest::newRow("port") << QUrl(u"https://example.org:8443"_s) << u"example.org:8443"_s;
    }

    void addressWithoutScheme()
    {
        QFETCH(QUrl, website);
        QFETCH(QString, expected);
        LogoLink link(11);
        link.setWebsite(website);
        QCOMPARE(LogoLink::addressText(website), expected);
        QCOMPARE(link.toolTip(), expected);
        // Qt's accessibility cache owns the interface, so the test does not delete it.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&link);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), expected);
    }

    void artworkIsExactlyTheHeight_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::newRow("footer") << qreal(11);
        QTest::newRow("large") << qreal(40);
    }

    void artworkIsExactlyTheHeight()
    {
        QFETCH(qreal, height);
        LogoLink link(height);
        QVERIFY(link.showsArtwork());
        QCOMPARE(link.labelSize().height(), height);
        // A wide wordmark-like logo.
        QCOMPARE_GT(link.labelSize().width(), 3 * height);
        // Size hints are whole pixels; rounding up keeps a fractional height from being cut off.
        QCOMPARE(link.sizeHint().height(), qCeil(height));
    }

    void wordmarkWithoutArtwork()
    {
        // Switched before the links are built, so both start out without artwork.
        Artwork::setOverrideMissing(true);
        LogoLink small(11);
        LogoLink large(22);
        QVERIFY(!small.showsArtwork());
        // The wordmark is set at 0.6 × height: twice the height, twice the wordmark.
        QCOMPARE_LT(qAbs(large.labelSize().width() - 2 * small.labelSize().width()), 0.5);
        QCOMPARE_LT(small.labelSize().height(), 11.0);
        // grab() paints the link without showing it, which exercises the text drawing.
        QVERIFY(!small.grab().isNull());
    }

    void clickAsksToOpenTheWebsite()
    {
        LogoLink link(11);
        const QUrl site(u"https://brightfin.studio"_s);
        link.setWebsite(site);
        link.show();
        QVERIFY(QTest::qWaitForWindowExposed(&link));
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
        QSignalSpy clicked(&link, &QAbstractButton::clicked);
        QSignalSpy opened(&link, &LogoLink::openWebsite);
        QTest::mouseClick(&link, Qt::LeftButton);
        // One click must give one of each signal, not a second request.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toUrl(), site);
        // A key press may click with a delay, so the count is awaited here. The expected 2
        // includes the mouse click above.
        QTest::keyClick(&link, Qt::Key_Return);
        QTRY_COMPARE(opened.count(), 2);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    TestLogoLink test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_logolink.moc"
