/*
 * Checks the channel section against a real store: which chips it shows, how many it counts as
 * active, which it marks as not connected and what its connection line says. Each test builds a
 * fixture and a section on its store, then changes the store or clicks a control and reads the
 * other side. The key is the exception to this flow, as it lives in the installed credentials and
 * not in the store.
 */
#include "SectionFixture.h"

#include "ui/composer/ChannelSection.h"
#include "ui/controls/Chip.h"
#include "ui/controls/SectionLabel.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

using Connected = std::optional<QSet<QString>>;
// An optional without a value means that the connections are not known; a set means they are, even
// if none of its names belongs to a channel shown here. The connection line has a different text
// for each.
Q_DECLARE_METATYPE(Connected)

class TestChannelSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsOnlyVisibleChannels_data()
    {
        QTest::addColumn<PostType>("type");
        QTest::addColumn<int>("chips");
        QTest::addColumn<QString>("note");
        // Both rows use the same three selected channels. Indeed stays selected for a post but is
        // hidden, so 2 are counted as active among 8 chips; for a job it is 3 among 9.
        QTest::newRow("post hides Indeed") << PostType::post << 8 << u"2 aktiv"_s;
        QTest::newRow("job shows and counts Indeed") << PostType::job << 9 << u"3 aktiv"_s;
    }

    void countsOnlyVisibleChannels()
    {
        QFETCH(PostType, type);
        QFETCH(int, chips);
        QFETCH(QString, note);
        test::SectionFixture f;
        f.store->setChannels({Channel::instagram, Channel::linkedin, Channel::indeed});
        ChannelSection section(*f.store);
        // The type changes after the section was built, so the section has to update its list of
        // chips and not just fill it once.
        f.store->setPostType(type);
        QCOMPARE(section.chips().size(), chips);
        QCOMPARE(section.chips().last()->title(), displayName(f.store->visibleChannels().last()));
        QCOMPARE(section.heading()->trailing(), note);
    }

    void chipsToggleAndAreKeptWhileTheListStays()
    {
        test::SectionFixture f;
        f.store->setChannels({});
        ChannelSection section(*f.store);
        Chip *x = section.chips().at(2);
        QCOMPARE(x->title(), u"X"_s);
        QTest::mouseClick(x, Qt::LeftButton);
        QVERIFY(f.store->channels().contains(Channel::x));
        // Comparing pointers shows that the click did not replace the chips. A chip deleted while
        // handling its own click would leave x dangling.
        QCOMPARE(section.chips().at(2), x); // the same chip, only redrawn
        QVERIFY(x->isOn());
        QCOMPARE(section.heading()->trailing(), u"1 aktiv"_s);
    }

    void notConnectedMarks()
    {
        test::SectionFixture f(u"key"_s);
        ChannelSection section(*f.store);
        auto marked = [&] {
            QStringList names;
            for (Chip *chip : section.chips()) {
                if (chip->notConnected())
                    names.append(chip->title());
            }
            return names;
        };
        QVERIFY(marked().isEmpty()); // nothing known yet
        f.store->setConnected(QSet<QString>{u"instagram"_s, u"facebook"_s, u"linkedin"_s, u"youtube"_s});
        // Of the 8 chips of a post, 4 are connected and 3 marked. The one left over is WhatsApp,
        // which carries no mark although it is missing from the set.
        QCOMPARE(marked(), (QStringList{u"TikTok"_s, u"X"_s, u"Threads"_s})); // never WhatsApp
        f.store->setPostType(PostType::job);
        QVERIFY(!marked().contains(u"Indeed"_s));
    }

    void connectionText_data()
    {
        QTest::addColumn<bool>("checking");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Connected>("connected");
        QTest::addColumn<QString>("text");
        // "bluesky" is not among the channels, so the line must leave it out, and the others must
        // appear in channel order whatever the order of the set.
        const Connected some = QSet<QString>{u"youtube"_s, u"instagram"_s, u"bluesky"_s};

        // The rows fix which message wins. This one also lacks a key and has a known list, yet
        // checking comes first; in the next row the missing key wins over the list.
        QTest::newRow("checking") << true << QString() << some << u"Prüfe Verbindungen …"_s;
        QTest::newRow("no key, old list known")
            << false << QString() << some << u"Erst API-Schlüssel in den Einstellungen eintragen."_s;
        QTest::newRow("unknown") << false << u"k"_s << Connected() << u"Status unbekannt – auf ↻ klicken."_s;
        QTest::newRow("only foreign names")
            << false << u"k"_s << Connected(QSet<QString>{u"bluesky"_s}) << u"Noch kein Konto verbunden."_s;
        QTest::newRow("in channel order") << false << u"k"_s << some << u"Verbunden: Instagram, YouTube"_s;
    }

    void connectionText()
    {
        QFETCH(bool, checking);
        QFETCH(QString, key);
        QFETCH(Connected, connected);
        QFETCH(QString, text);
        test::SectionFixture f(key);
        ChannelSection section(*f.store);
        f.store->setConnected(connected);
        f.store->setCheckingConnections(checking);
        QCOMPARE(section.connectionLabel()->text(), text);
    }

    void keyIsReadOnEveryRedraw()
    {
        test::SectionFixture f;
        ChannelSection section(*f.store);
        QCOMPARE(section.connectionLabel()->text(), u"Erst API-Schlüssel in den Einstellungen eintragen."_s);
        // Setting the key directly in Secrets does not go through the store, hence the explicit
        // notifyChanged(). The section must look the key up again then and not remember the one
        // from its construction.
        QVERIFY(Secrets::set(u"fresh"_s, Secrets::apiKeyEntry.toString()));
        f.store->notifyChanged();
        QCOMPARE(section.connectionLabel()->text(), u"Status unbekannt – auf ↻ klicken."_s);
    }

    void buttons()
    {
        test::SectionFixture f;
        ChannelSection section(*f.store);
        QCOMPARE(section.refreshButton()->toolTip(), u"Verbindungen neu prüfen"_s);
        QCOMPARE(section.refreshButton()->accessibleName(), u"Verbindungen neu prüfen"_s);
        QTest::mouseClick(section.connectButton(), Qt::LeftButton);
        QCOMPARE(f.desktop.opened.size(), 1);
        f.store->setCheckingConnections(true);
        // The refresh button stays usable while a check is running.
        QVERIFY(section.refreshButton()->isEnabled());
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestChannelSection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_channelsection.moc"
