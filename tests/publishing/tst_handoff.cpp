/*
 * Checks handing a post's text to WhatsApp and Indeed: WhatsApp gets it percent-encoded in the
 * opened address, Indeed through the clipboard. A recording desktop takes the place of the system
 * there and keeps what was opened, revealed and copied for comparison. The last two tests run the
 * real SystemDesktop, whose scheme lookup and clipboard the recorder cannot vouch for.
 */
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "platform/SystemDesktop.h"
#include "publishing/HandOff.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {
const QUrl webLink(u"https://wa.me/"_s);
const QUrl employers(u"https://employers.indeed.com/"_s);
} // namespace

class TestHandOff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // A raw & would end the text parameter and a raw # would start the fragment; the percent
        // sign itself becomes %25, so 50% turns into 50%25.
        QTest::newRow("reserved") << u"Sale & Rabatt = 50% #deal?"_s
                                  << u"Sale%20%26%20Rabatt%20%3D%2050%25%20%23deal%3F"_s;
        QTest::newRow("line breaks and emoji") << u"Hallo\nWelt 🎬"_s << u"Hallo%0AWelt%20%F0%9F%8E%AC"_s;
        QTest::newRow("kept as they are") << u"a-Z_0.~!$'()*,;:@/"_s << u"a-Z_0.~!$'()*,;:@/"_s;
        // Plus is escaped because many readers of a query take it for a space; ü is two bytes in
        // UTF-8, hence %C3%BC.
        QTest::newRow("plus and umlaut") << u"1+1 für dich"_s << u"1%2B1%20f%C3%BCr%20dich"_s;
    }

    void encoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(WhatsApp::encoded(text), encoded);

        // The address that reaches the system carries exactly these bytes.
        test::RecordingDesktop desktop;
        WhatsApp::share(desktop, webLink, text, std::nullopt);
        QCOMPARE(desktop.opened.size(), 1);
        // Read fully encoded, since a second encoding pass would show here as %2520 where %20
        // belongs.
        QCOMPARE(desktop.opened.first().toString(QUrl::FullyEncoded), u"https://wa.me/?text="_s + encoded);
    }

    void appLinkWhenRegistered()
    {
        test::RecordingDesktop desktop;
        // Listing the scheme as handled makes share() choose the app address over webLink, which
        // it is still given.
        desktop.handledSchemes = {u"whatsapp"_s};
        WhatsApp::share(desktop, webLink, u"Sale & Rabatt = 50% #deal?"_s, u"/tmp/Exporte/clip.mp4"_s);
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(desktop.opened.first().toString(QUrl::FullyEncoded),
                 u"whatsapp://send?text=Sale%20%26%20Rabatt%20%3D%2050%25%20%23deal%3F"_s);
        QCOMPARE(desktop.revealed, QStringList{u"/tmp/Exporte/clip.mp4"_s});
        QCOMPARE(desktop.clipboardWrites, 0);
    }

    void webLinkOtherwiseAndNoRevealWithoutFile()
    {
        test::RecordingDesktop desktop;
        WhatsApp::share(desktop, webLink, u"Hi"_s, std::nullopt);
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl(u"https://wa.me/?text=Hi"_s)});
        QVERIFY(desktop.revealed.isEmpty());
        QCOMPARE(desktop.clipboardWrites, 0);
    }

    void indeed()
    {
        test::RecordingDesktop desktop;
        // Set directly on the field, this does not count as a write, so the single write checked
        // below is the one from open().
        desktop.clipboard = u"old content"_s;
        const QString text = u"Wir suchen dich!\n50% Teilzeit & mehr 🎬"_s;
        Indeed::open(desktop, employers, text);
        QCOMPARE(desktop.clipboard, text);
        QCOMPARE(desktop.clipboardWrites, 1);
        QCOMPARE(desktop.opened, QList<QUrl>{employers});
    }

    void resultLines()
    {
        QCOMPARE(WhatsApp::resultDetail(false),
                 u"WhatsApp ist offen, der Text ist drin. Broadcast-Liste wählen und senden."_s);
        QCOMPARE(WhatsApp::resultDetail(true), u"WhatsApp ist offen, der Text ist drin. Die Datei ist im "
                                               u"Dateimanager markiert – einfach in den Chat ziehen."_s);
        QCOMPARE(
            Indeed::resultDetail(),
            u"Text ist kopiert und Indeed ist offen. Auf „Job erstellen“ klicken und mit Strg+V einfügen."_s);
    }

    void realSchemeLookup()
    {
        SystemDesktop desktop;
        // A made-up scheme can be expected to have no handler, while the answer for a real one
        // depends on the machine.
        QVERIFY(!desktop.hasHandler(u"x-lumen-no-such-scheme"_s));
    }

    void realClipboardHoldsExactlyTheText()
    {
        SystemDesktop desktop;
        const QString text = u"Zeile 1\nZeile 2 🎬"_s;
        desktop.setClipboardText(text);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }
};

LUMEN_TEST_MAIN(TestHandOff)
#include "tst_handoff.moc"
