/*
 * Runs the caption section against a real store in both directions: changes in the store have to
 * reach the counters, heading, YouTube line and editor, and typing, pasting or undoing in the
 * editor has to reach the store. Except for the paste test, each test makes a SectionFixture,
 * builds the section on its store, changes one side and reads the other. The paste test wires up
 * its own store with a network and a posting service, because it follows the text into the
 * request.
 */
#include "FakePostingService.h"
#include "SectionFixture.h"

#include "ui/composer/CaptionSection.h"
#include "ui/composer/VolumeRow.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/controls/SectionLabel.h"
#include "ui/controls/TabularLabel.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

using Channels = QList<Channel>;

class TestCaptionSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The credential store is installed globally, and Qt Test runs this after every test and data
    // row, so no key stays installed for the next one.
    void cleanup() { Secrets::install(nullptr); }

    void counters_data()
    {
        QTest::addColumn<Channels>("channels");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<QColor>>("colors");

        // The channels go in as X, Instagram but the counters are expected as Instagram, X: the
        // order on screen does not depend on the order of selection. At 280 the X counter is still
        // grey; the next row, at 281, is the first in the error colour.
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
        // The section is built before the channels and caption are set, so the expected counters
        // can only come from it following the store's changes.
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
        // Both channels are targets of a job post, so the empty counter list below means that
        // neither has a counter, not that one of them was dropped.
        QCOMPARE(f.store->targets().size(), 2);
        QVERIFY(section.counters().isEmpty());
    }

    void charactersAreUserPerceived()
    {
        test::SectionFixture f;
        CaptionSection section(*f.store);
        // An e with a combining accent is two UTF-16 units and the thumb with its skin tone four.
        // QString::size() would give 6 where the heading has to say 2.
        f.store->setCaption(u"e\u0301👍🏽"_s);
        QCOMPARE(section.heading()->trailing(), u"2 Zeichen"_s);
    }

    void youtubeTitleLine()
    {
        test::SectionFixture f;
        CaptionSection section(*f.store);
        f.store->setChannels({Channel::instagram});
        f.store->setCaption(u"Sommerfest am See\nAlle sind eingeladen."_s);
        // The section is never shown here, so isVisible() would be false in both cases.
        // isVisibleTo() tells whether the line would appear if its section did.
        QVERIFY(!section.youtubeLine()->isVisibleTo(&section));
        f.store->setChannels({Channel::instagram, Channel::youtube});
        QVERIFY(section.youtubeLine()->isVisibleTo(&section));
        QCOMPARE(section.youtubeTitle()->text(), f.store->youtubeTitle());
        QVERIFY(!section.youtubeTitle()->text().isEmpty());
    }

    // The first line is cut with a visible mark where the column ends, never in the middle of a word
    // without one; the whole title is in the tooltip.
    void youtubeTitleEndsInAnEllipsisWhenCut()
    {
        test::SectionFixture f;
        CaptionSection section(*f.store);
        f.store->setChannels({Channel::youtube});
        // Repeating the 53 characters gives a first line of 106, far too wide for the 300 pixels
        // set below, so the label has to cut it. text() must still hold the whole title;
        // shownText() is the shortened one.
        f.store->setCaption(QString(u"Sommerfest am See mit Musik, Grill und vielen Gästen "_s).repeated(2) +
                            u"\nmehr"_s);
        section.resize(300, 400);
        section.show();
        // The width of the title depends on the layout, which is settled only once the window is
        // really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        ElidedLabel *title = section.youtubeTitle();
        QCOMPARE(title->text(), f.store->youtubeTitle());
        QVERIFY2(title->shownText().endsWith(u'…'), qPrintable(title->shownText()));
        QVERIFY(title->width() <= section.width());
        QCOMPARE(title->toolTip(), f.store->youtubeTitle());
        QCOMPARE(title->accessibleName(), f.store->youtubeTitle());
    }

    // Counters and volume values are in the type scale's face, and every digit takes one width, so a
    // count ticking from 111 to 888 moves nothing beside it.
    void digitsTakeOneWidth()
    {
        test::SectionFixture f;
        CaptionSection section(*f.store);
        f.store->setChannels({Channel::x});
        VolumeRow volume(u"Musik"_s);
        // value(0) yields a null pointer when there is no counter, which the check in the loop
        // reports as a failure; at(0) would assert instead.
        QList<QLabel *> labels{section.counters().value(0), volume.valueLabel()};
        for (QLabel *label : labels) {
            QVERIFY(label);
            QVERIFY2(qobject_cast<TabularLabel *>(label), label->metaObject()->className());
            QCOMPARE(label->font().family(), Theme::noteFont().family());
            // The face must be proportional. With a monospaced one the equal widths below would
            // hold without TabularLabel doing anything.
            QVERIFY(!QFontInfo(label->font()).fixedPitch());
            QCOMPARE(TabularLabel::tabularWidth(u"X 111 / 280"_s, label->font()),
                     TabularLabel::tabularWidth(u"X 888 / 280"_s, label->font()));
        }
        // 111 and 888 are both three digits long, so only the digit shapes differ. 888 is also
        // over the limit of X, so the width has to survive the change of colour too.
        f.store->setCaption(QString(111, u'a'));
        const int narrow = section.counters().value(0)->sizeHint().width();
        f.store->setCaption(QString(888, u'a'));
        QCOMPARE(section.counters().value(0)->sizeHint().width(), narrow);
        volume.setValue(11);
        const int eleven = volume.valueLabel()->sizeHint().width();
        volume.setValue(88);
        QCOMPARE(volume.valueLabel()->sizeHint().width(), eleven);
    }

    // What is pasted or typed reaches the store and the posting request unchanged: no-break spaces,
    // the narrow no-break space, a line separator, emoji with skin tones and a right-to-left word.
    void captionIsExactlyWhatWasPasted()
    {
        const QString pasted = u"Preis:\u00a049\u202f€\u2028Neu 👩🏽‍💻👍🏿 und שלום\nZweite Zeile"_s;
        test::resetUserState();
        test::FakePostingService service;
        QNetworkAccessManager network;
        auto credentials = std::make_shared<test::MemoryCredentialStore>();
        credentials->items.insert(Secrets::apiKeyEntry.toString(), u"KEY"_s);
        Secrets::install(credentials);
        test::RecordingDesktop desktop;
        PublishStore::Services services;
        services.desktop = &desktop;
        services.network = &network;
        services.addresses.apiRoot = service.apiRoot();
        PublishStore store(services);
        store.setChannels({Channel::linkedin});
        store.setPostType(PostType::post);
        // The caption is emptied so that what is pasted is the whole text and not an addition to
        // something already in the store.
        store.setCaption({});
        CaptionSection section(store);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        QPlainTextEdit *editor = section.editor();
        editor->setFocus();
        QApplication::clipboard()->setText(pasted);
        QTest::keySequence(editor, QKeySequence::Paste);
        QCOMPARE(store.caption(), pasted);
        QCOMPARE(store.caption().toUtf8(), pasted.toUtf8());
        // A typed no-break space stays one too.
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_Space, QString(QChar(0x00a0)), Qt::ShiftModifier);
        QCOMPARE(store.caption(), pasted + QChar(0x00a0));
        // Only the lengths are compared, because QPlainTextEdit::toPlainText() returns an ordinary
        // space for U+00A0 and a newline for U+2028. Those replacements are one for one, so the
        // size still shows a lost or added character.
        QCOMPARE(editor->toPlainText().size(), store.caption().size()); // nothing added or lost

        // The reply is queued before publish(), so it is waiting when the request comes in.
        service.enqueue(test::FakePostingService::Reply::json(
            200, "{\"status\": \"success\", \"postIds\": [{\"platform\": \"linkedin\", \"postUrl\": \"https://l/1\"}]}"));
        QSignalSpy ended(&store, &PublishStore::busyChanged);
        store.publish();
        // The store may not be busy yet just after publish(), so !busy() alone could end the wait
        // too early. Asking for at least one busyChanged as well proves that publishing has begun
        // and ended.
        QTRY_VERIFY_WITH_TIMEOUT(!store.busy() && !ended.isEmpty(), 10000);
        QCOMPARE(service.requests.size(), 1);
        QCOMPARE(service.requests.constLast().json()[u"post"_s].toString().toUtf8(),
                 (pasted + QChar(0x00a0)).toUtf8());
    }

    // A change elsewhere in the store leaves the editor alone: the selection and the undo history stay,
    // also with a caption the old plain-text round trip changed.
    void storeChangesKeepSelectionAndUndo()
    {
        test::SectionFixture f;
        CaptionSection section(*f.store);
        QPlainTextEdit *editor = section.editor();
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        editor->setFocus();
        // The no-break space and the line separator come back from toPlainText() as a space and a
        // newline. An editor that compared that text with the caption would see a difference at
        // every store change and set its text again.
        QApplication::clipboard()->setText(u"Heute\u00a0um 17\u202fUhr\u2028am See"_s);
        QTest::keySequence(editor, QKeySequence::Paste);
        QTextCursor selection = editor->textCursor();
        // The first call moves cursor and anchor to 2, the second moves only the cursor, which
        // leaves 2 to 9 selected.
        selection.setPosition(2);
        selection.setPosition(9, QTextCursor::KeepAnchor);
        editor->setTextCursor(selection);

        f.store->setLocation(u"@seestadt"_s);
        f.store->setPublishProgress(0.5);
        f.store->setChannels({Channel::x});
        QCOMPARE(editor->textCursor().selectionStart(), 2);
        QCOMPARE(editor->textCursor().selectionEnd(), 9);
        // setPlainText() clears the undo history as well as the selection, so an available undo
        // shows that the text was not set again.
        QVERIFY(editor->document()->isUndoAvailable());

        // A customer's text replaces the editor's as one step that Ctrl+Z takes back.
        const QString typed = f.store->caption();
        f.store->setCaption(u"Text des Kunden"_s);
        QCOMPARE(editor->toPlainText(), u"Text des Kunden"_s);
        QTest::keySequence(editor, QKeySequence::Undo);
        // Undo happens in the editor but is read from the store: the restored text has to travel
        // back, with its special spaces intact.
        QCOMPARE(f.store->caption(), typed);
    }

    // A customer file's Windows line ends are the same text to the editor: it is not set again (and
    // the selection not lost) on every change of the store.
    void carriageReturnsAreNotATextChange()
    {
        test::SectionFixture f;
        // The caption is set before the section exists, so here the constructor has to load it.
        // The store holds 22 characters and the editor 21, since \r\n becomes one line break; a
        // plain comparison of the two would never match.
        f.store->setCaption(u"Zeile eins\r\nZeile zwei"_s);
        CaptionSection section(*f.store);
        QPlainTextEdit *editor = section.editor();
        QCOMPARE(editor->toPlainText(), u"Zeile eins\nZeile zwei"_s);
        QTextCursor selection = editor->textCursor();
        selection.setPosition(0);
        selection.setPosition(5, QTextCursor::KeepAnchor);
        editor->setTextCursor(selection);
        f.store->setLocation(u"@x"_s);
        QCOMPARE(editor->textCursor().selectedText(), u"Zeile"_s);
        // Showing the text must not write the editor's version back: the store keeps its \r\n.
        QCOMPARE(f.store->caption(), u"Zeile eins\r\nZeile zwei"_s);
    }

    // Captions are full of emoji: the text's face falls back to a colour emoji font (installed with
    // the program), not to boxes or grey outlines.
    void emojiAreDrawnInColour()
    {
        test::SectionFixture f;
        CaptionSection section(*f.store);
        QImage image(64, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(T::well);
        {
            // The block ends the painter before the pixels are read.
            QPainter painter(&image);
            painter.setFont(section.editor()->font());
            painter.setPen(T::text);
            painter.drawText(QRect(0, 0, 64, 40), Qt::AlignCenter, u"🎉☀️"_s);
        }
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Both limits are on a scale of 0 to 255. Grey strokes fail on saturation and
                // nearly black pixels on brightness, so what counts is visible colour; more than
                // 20 of the 2560 pixels must have it.
                coloured += c.hsvSaturation() > 100 && c.value() > 80 ? 1 : 0;
            }
        }
        QVERIFY2(coloured > 20, "the emoji came out without colour: is fonts-noto-color-emoji installed?");
    }

    void editorIsBoundBothWays()
    {
        test::SectionFixture f;
        CaptionSection section(*f.store);
        QPlainTextEdit *editor = section.editor();
        // The minimum height may sit on the editor itself or on the widget around it; either one
        // satisfies the test.
        QVERIFY(editor->minimumHeight() >= CaptionSection::editorMinimumHeight ||
                editor->parentWidget()->minimumHeight() >= CaptionSection::editorMinimumHeight);
        f.store->setCaption(u"Hallo"_s);
        QCOMPARE(editor->toPlainText(), u"Hallo"_s);

        // Typing in the middle keeps the cursor where the user types.
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(2);
        editor->setTextCursor(cursor);
        QTest::keyClicks(editor, u"xy"_s);
        // Typed at position 2, "xy" turns "Hallo" into "Haxyllo" and leaves the cursor at 4. Each
        // key goes to the store, whose change comes back to the section; setting the text again at
        // that point would throw the cursor to the start.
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
