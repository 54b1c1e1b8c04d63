/*
 * Checks the hint lines and the type switch of the post type section against the store. The table
 * rows give channels and a post type, and the test reads which channels are named as targets and
 * which as skipped. A second test follows the switch from store to control and back.
 */
#include "SectionFixture.h"

#include "ui/composer/TypeSection.h"
#include "ui/controls/Seg.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

using Channels = QList<Channel>;

class TestTypeSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hintLines_data()
    {
        QTest::addColumn<Channels>("channels");
        QTest::addColumn<PostType>("type");
        QTest::addColumn<QString>("targets"); // empty: line hidden
        QTest::addColumn<QString>("skipped");

        // One skipped channel takes the German singular, "kann" and "wird"; the next row needs the
        // plural, "können" and "werden".
        QTest::newRow("one skipped") << Channels{Channel::instagram, Channel::threads} << PostType::story
                                     << u"Instagram als Story"_s
                                     << u"Threads kann keine Storys und wird übersprungen"_s;
        QTest::newRow("several skipped")
            << Channels{Channel::facebook, Channel::tiktok, Channel::threads} << PostType::story
            << u"Facebook als Story"_s << u"TikTok, Threads können keine Storys und werden übersprungen"_s;
        // The row lists YouTube first but the line names X first, so the order of the text does
        // not come from the order of selection. The noun depends on the channel too: the same reel
        // is a "Video" on X and a "Short" on YouTube.
        QTest::newRow("none skipped") << Channels{Channel::youtube, Channel::x} << PostType::reel
                                      << u"X als Video · YouTube als Short"_s << QString();
        // The two lines are independent: with no target left the first one hides while the second
        // still explains why.
        QTest::newRow("no target") << Channels{Channel::threads} << PostType::story << QString()
                                   << u"Threads kann keine Storys und wird übersprungen"_s;
        QTest::newRow("nothing selected") << Channels{} << PostType::post << QString() << QString();
        // Indeed outside job posts is neither a target nor skipped: it is not offered at all.
        QTest::newRow("hidden Indeed")
            << Channels{Channel::indeed} << PostType::post << QString() << QString();
    }

    void hintLines()
    {
        QFETCH(Channels, channels);
        QFETCH(PostType, type);
        QFETCH(QString, targets);
        QFETCH(QString, skipped);
        test::SectionFixture f;
        TypeSection section(*f.store);
        // The section already exists at this point, so the hints must react to changes in the
        // store. The list becomes a set here, which drops the order used in the row.
        f.store->setChannels(ChannelSet(channels.begin(), channels.end()));
        f.store->setPostType(type);
        // The section is never shown, so visibility is asked relative to it.
        QCOMPARE(section.targetsHint()->isVisibleTo(&section), !targets.isEmpty());
        QCOMPARE(section.skippedHint()->isVisibleTo(&section), !skipped.isEmpty());
        // The text of a hidden line is left open, so it is compared only when the row expects the
        // line to show.
        if (!targets.isEmpty())
            QCOMPARE(section.targetsHint()->text(), targets);
        if (!skipped.isEmpty())
            QCOMPARE(section.skippedHint()->text(), skipped);
        // The colours are checked in each row, for hidden lines as well.
        QCOMPARE(test::textColor(section.targetsHint()), T::text);
        QCOMPARE(test::textColor(section.skippedHint()), T::dim);
    }

    void segIsBoundToThePostType()
    {
        test::SectionFixture f;
        // Set before the section is built, so index 0 below shows that the switch takes its first
        // value from the store.
        f.store->setPostType(PostType::post);
        TypeSection section(*f.store);
        QCOMPARE(section.seg()->options(),
                 (QStringList{u"Beitrag"_s, u"Story"_s, u"Reel / Short"_s, u"Stellenanzeige"_s}));
        QCOMPARE(section.seg()->selectedIndex(), 0);
        // Indexes follow the option list above: 3 is the job post and 2, expected further down, is
        // the reel.
        QTest::mouseClick(section.seg()->optionButton(3), Qt::LeftButton);
        QCOMPARE(f.store->postType(), PostType::job);
        f.store->setPostType(PostType::reel);
        QCOMPARE(section.seg()->selectedIndex(), 2);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestTypeSection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_typesection.moc"
