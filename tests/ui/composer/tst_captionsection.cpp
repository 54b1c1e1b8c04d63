#include "SectionFixture.h"

#include "ui/composer/CaptionSection.h"
#include "ui/controls/SectionLabel.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

using Channels = QList<Channel>;

class TestCaptionSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void counters_data()
    {
        QTest::addColumn<Channels>("channels");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<QColor>>("colors");

        QTest::newRow("X at its limit")
            << Channels{Channel::x, Channel::instagram} << 280
            << QStringList{u"Instagram 280 / 2200"_s, u"X 280 / 280"_s} << QList<QColor>{T::grey, T::grey};
        QTest::newRow("X one over") << Channels{Channel::x, Channel::instagram} << 281
                                    << QStringList{u"Instagram 281 / 2200"_s, u"X 281 / 280"_s}
                                    << QList<QColor>{T::grey, T::error};
        QTest::newRow("no grouping of large limits")
            << Channels{Channel::linkedin, Channel::facebook} << 3 << QStringList{u"LinkedIn 3 / 3000"_s}
            << QList<QColor>{T::grey};
        QTest::newRow("Facebook never counts")
            << Channels{Channel::facebook} << 10 << QStringList{} << QList<QColor>{};
    }

    void counters()
    {
        QFETCH(Channels, channels);
        QFETCH(int, length);
        QFETCH(QStringList, texts);
        QFETCH(QList<QColor>, colors);
        test::SectionFixture f;
        CaptionSection section(*f.store);
        f.store->setChannels(ChannelSet(channels.begin(), channels.end()));
        f.store->setCaption(QString(length, u'a'));
        QCOMPARE(section.heading()->trailing(), QString::number(length) + u" Zeichen"_s);
        QStringList shown;
        QList<QColor> shownColors;
        for (QLabel *counter : section.counters()) {
            shown.append(counter->text());
            shownColors.append(test::textColor(counter));
        }
        QCOMPARE(shown, texts);
        QCOMPARE(shownColors, colors);
    }

    void indeedNeverCounts()
    {
        test::SectionFixture f;
        CaptionSection section(*f.store);
        f.store->setChannels({Channel::indeed, Channel::facebook});
        f.store->setPostType(PostType::job);
        QCOMPARE(f.store->targets().size(), 2);
        QVERIFY(section.counters().isEmpty());
    }

    void charactersAreUserPerceived()
    {
        test::SectionFixture f;
        CaptionSection section(*f.store);
        f.store->setCaption(u"e\u0301👍🏽"_s);
        QCOMPARE(section.heading()->trailing(), u"2 Zeichen"_s);
    }

    void youtubeTitleLine()
    {
        test::SectionFixture f;
        CaptionSection section(*f.store);
        f.store->setChannels({Channel::instagram});
        f.store->setCaption(u"Sommerfest am See\nAlle sind eingeladen."_s);
        QVERIFY(!section.youtubeLine()->isVisibleTo(&section));
        f.store->setChannels({Channel::instagram, Channel::youtube});
        QVERIFY(section.youtubeLine()->isVisibleTo(&section));
        QCOMPARE(section.youtubeTitle()->text(), f.store->youtubeTitle());
        QVERIFY(!section.youtubeTitle()->text().isEmpty());
    }

    void editorIsBoundBothWays()
    {
        test::SectionFixture f;
        CaptionSection section(*f.store);
        QPlainTextEdit *editor = section.editor();
        QVERIFY(editor->minimumHeight() >= CaptionSection::editorMinimumHeight ||
                editor->parentWidget()->minimumHeight() >= CaptionSection::editorMinimumHeight);
        f.store->setCaption(u"Hallo"_s);
        QCOMPARE(editor->toPlainText(), u"Hallo"_s);

        // Typing in the middle keeps the cursor where the user types.
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(2);
        editor->setTextCursor(cursor);
        QTest::keyClicks(editor, u"xy"_s);
        QCOMPARE(f.store->caption(), u"Haxyllo"_s);
        QCOMPARE(editor->textCursor().position(), 4);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestCaptionSection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_captionsection.moc"
