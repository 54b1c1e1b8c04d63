/*
 * Tests the three sheets around a publish run: the preview of what will be sent, the confirmation
 * that starts it, and the results with their retry. A test composes a post in the fixture's
 * PublishStore, builds a sheet on it and reads back labels, titles and buttons. Several tests
 * change the store while the sheet exists, to prove that it follows. Most need no network, and the
 * retry test builds a second store that talks to a FakePostingService. The store must outlive the
 * sheets, which are therefore locals of the test functions.
 */
#include "FakePostingService.h"
#include "PublishFixture.h"
#include "TestEnvironment.h"

#include "ui/controls/ControlsAccessibility.h"
#include "ui/controls/LumenCard.h"
#include "ui/publish/ConfirmSheet.h"
#include "ui/publish/LinkButton.h"
#include "ui/publish/PreviewSheet.h"
#include "ui/publish/ResultSymbol.h"
#include "ui/publish/ResultsSheet.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QClipboard>
#include <QTest>
#include <QTextDocument>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

using Media = std::optional<MediaItem::Kind>;

// Searches the whole subtree, so labels inside nested widgets are included. The texts are raw: a
// rich-text label yields its markup, not what the user reads.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

PostResult result(const QString &channel, bool ok, const QString &detail)
{
    return PostResult{QUuid::createUuid(), channel, ok, detail};
}

} // namespace

class TestPublishSheets : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PublishFixture> f;

    void compose(const QList<Channel> &channels, PostType type, const QString &caption = u"Hallo"_s,
                 Media media = {})
    {
        // As the channels go into a set, the order of the cards comes from the program and not
        // from the list given here.
        f->store->setChannels(ChannelSet(channels.cbegin(), channels.cend()));
        f->store->setPostType(type);
        f->store->setCaption(caption);
        f->store->setMedia(media ? std::optional(test::PublishFixture::medium(*media)) : std::nullopt);
    }

    // The cards of the preview, in order, each as the texts of its lines.
    static QList<QStringList> cards(const PreviewSheet &sheet)
    {
        QList<QStringList> list;
        // Only direct children count as cards. A recursive search would also return the widgets
        // inside a card and list its texts more than once.
        for (QWidget *card : sheet.listWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            list.append(labelTexts(card));
        return list;
    }

private Q_SLOTS:
    void init()
    {
        // Runs before the fixture creates its store, so the new store does not begin with
        // customers that an earlier test added.
        test::resetUserState();
        f = std::make_unique<test::PublishFixture>();
        f->store->setCurrentID(std::nullopt); // no customer unless a test adds one
    }
    void cleanup() { f.reset(); }

    // ---- preview

    void previewCardPerTarget()
    {
        compose({Channel::youtube, Channel::instagram, Channel::facebook}, PostType::story, u"Titel\nMehr"_s,
                MediaItem::Kind::video);
        PreviewSheet sheet(*f->store);
        QCOMPARE(sheet.title(), u"So sieht dein Beitrag aus"_s);
        // A card lists its heading, then the text or a note in its place, then the summary.
        const QList<QStringList> list = cards(sheet);
        const QString note = u"Storys haben keinen Text – nur Bild oder Video."_s;
        const QString summary = u"Format 9:16 · Video · Ton aus Video"_s;
        QCOMPARE(list.size(), 2); // YouTube cannot take a story
        QCOMPARE(list.value(0), (QStringList{u"Instagram · Story"_s, note, summary}));
        QCOMPARE(list.value(1), (QStringList{u"Facebook · Story"_s, note, summary}));

        // The sheet is still the same object, so the third card shows that it rebuilds its list
        // when the store changes.
        f->store->setPostType(PostType::reel);
        const QList<QStringList> reels = cards(sheet);
        QCOMPARE(reels.size(), 3);
        // YouTube was named first but comes last, and its card has an extra line for the title
        // before the text.
        QCOMPARE(reels.value(2),
                 (QStringList{u"YouTube · Short"_s, f->store->youtubeTitle(), u"Titel\nMehr"_s, summary}));
        QCOMPARE(reels.value(0).value(1), u"Titel\nMehr"_s);
    }

    void previewCaptionIsSelectableAndWhole()
    {
        // Five characters times 200 make a text of 1000 characters, enough to show that nothing is
        // shortened.
        const QString longCaption = QString(u"Wort "_s).repeated(200);
        compose({Channel::linkedin}, PostType::post, longCaption);
        PreviewSheet sheet(*f->store);
        auto *caption = sheet.findChild<QLabel *>(u"caption"_s);
        QVERIFY(caption);
        QCOMPARE(caption->text(), longCaption);
        QVERIFY(caption->wordWrap());
        QVERIFY(caption->textInteractionFlags() & Qt::TextSelectableByMouse);
        // The list has a height limit and scrolls beyond it, so a long text does not push the
        // buttons off the screen.
        QVERIFY(sheet.findChild<QScrollArea *>()->maximumHeight() <= PreviewSheet::maximumListHeight);
    }

    // A caption with a long web address and a customer name without blanks wrap inside the sheet;
    // what is copied from the caption is the caption itself.
    void previewWrapsLongWordsAnywhere()
    {
        // The 180 letters in a row offer no place to break, so ordinary word wrap would make the
        // label as wide as the address.
        const QString address = u"https://example.com/angebote/sommer/"_s + QString(180, u'x') + u"?utm=1"_s;
        const QString caption = u"Alles hier: "_s + address + u" #sommer"_s;
        compose({Channel::linkedin, Channel::youtube}, PostType::post, caption);
        const QString name = QString(200, u'N');
        f->store->addProfile(name, QString());
        PreviewSheet sheet(*f->store);
        sheet.resize(SheetFrame::sheetWidth, 600);
        // Widths and heights are final only after a real layout, so the sheet is shown and waited
        // for before measuring.
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(sheet.title(), name);
        // A label's minimum width is what could force the sheet wider. It has to fit into the
        // sheet width less 40 px, for the title with 200 letters as well as for the caption.
        for (auto *label : sheet.findChildren<WrappingLabel *>())
            QVERIFY2(label->minimumSizeHint().width() <= SheetFrame::sheetWidth - 40,
                     qPrintable(label->fullText().left(40)));
        auto *text = sheet.findChild<WrappingLabel *>(u"caption"_s);
        QVERIFY(text);
        // The label may hold extra break points in text(). The full text and the name given to a
        // screen reader have to be free of them.
        QCOMPARE(text->fullText(), caption);
        QCOMPARE(text->accessibleName(), caption);
        QVERIFY(text->width() <= SheetFrame::sheetWidth);
        QVERIFY(text->height() > 3 * text->fontMetrics().height()); // the address took several lines
        text->setFocus();
        // The selection is measured in the label's own text(), which can be longer than the
        // caption. The clipboard must hold the caption exactly, or a pasted address would no
        // longer work.
        text->setSelection(0, int(text->text().size()));
        QTest::keySequence(text, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), caption);
    }

    void previewExcess_data()
    {
        QTest::addColumn<Channel>("channel");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("excess");
        // X weighs an emoji as two characters: 150 emoji and 150 letters are 450.
        QTest::newRow("X over") << Channel::x << 300 << u"170 Zeichen zu viel"_s;
        // 187 characters are 94 emoji and 93 letters, so 188 + 93 = 281, one more than the 280
        // allowed. One letter fewer at the start of the range is not possible here, because emoji
        // and letters alternate.
        QTest::newRow("X just over") << Channel::x << 187 << u"1 Zeichen zu viel"_s;
        // 186 characters are 93 of each, so 186 + 93 = 279, which still fits.
        QTest::newRow("X under") << Channel::x << 186 << QString();
        // Instagram counts them as the user sees them.
        QTest::newRow("Instagram") << Channel::instagram << 300 << QString();
    }

    void previewExcess()
    {
        QFETCH(Channel, channel);
        QFETCH(int, length);
        QFETCH(QString, excess);
        QString caption;
        // Even positions get an emoji and odd ones a letter, so an odd length has one emoji more
        // than it has letters.
        for (int i = 0; i < length; ++i)
            caption += i % 2 ? u"a"_s : u"😀"_s;
        compose({Channel::x, Channel::instagram}, PostType::post, caption, MediaItem::Kind::image);
        QCOMPARE(PreviewSheet::excessText(*f->store, channel), excess);
        PreviewSheet sheet(*f->store);
        const QList<QStringList> list = cards(sheet);
        // Instagram's card comes before X's, whichever channel the row is about.
        const int index = channel == Channel::instagram ? 0 : 1;
        // Works in both directions: an excess has to appear on the card, and with an empty one the
        // card must not contain an empty line.
        QCOMPARE(list.value(index).contains(excess), !excess.isEmpty());
    }

    void previewSummary_data()
    {
        QTest::addColumn<Channel>("channel");
        QTest::addColumn<Ratio>("ratio");
        QTest::addColumn<Media>("media");
        QTest::addColumn<QString>("location");
        QTest::addColumn<MusicMode>("music");
        QTest::addColumn<QString>("summary");
        QTest::newRow("Instagram video, location, own music")
            << Channel::instagram << Ratio::portrait << Media(MediaItem::Kind::video) << u"@cafe"_s
            << MusicMode::own << u"Format 9:16 · Video · Standort @cafe · Eigene Musik"_s;
        // The location is shown exactly as typed. Its leading blank follows the separating one,
        // hence two blanks after "Standort". Own music is chosen too, but a picture gets no sound
        // part.
        QTest::newRow("location untrimmed")
            << Channel::instagram << Ratio::square << Media(MediaItem::Kind::image) << u" @cafe "_s
            << MusicMode::own << u"Format 1:1 · Bild · Standort  @cafe "_s;
        // An empty location leaves out the whole part, not just the name after "Standort".
        QTest::newRow("Instagram without location")
            << Channel::instagram << Ratio::feed << Media(MediaItem::Kind::video) << QString()
            << MusicMode::none << u"Format 4:5 · Video · Ohne Ton"_s;
        QTest::newRow("Facebook never shows the location")
            << Channel::facebook << Ratio::feed << Media(MediaItem::Kind::image) << u"@cafe"_s
            << MusicMode::own << u"Format 4:5 · Bild"_s;
        // Without a medium neither its kind nor a sound is mentioned, and the format stands alone.
        QTest::newRow("no medium") << Channel::x << Ratio::feed << Media{} << QString() << MusicMode::original
                                   << u"Format 4:5"_s;
        // The location is set here as well, but YouTube's summary leaves it out, as Facebook's
        // does.
        QTest::newRow("wide video") << Channel::youtube << Ratio::wide << Media(MediaItem::Kind::video)
                                    << u"@x"_s << MusicMode::original
                                    << u"Format 16:9 · Video · Ton aus Video"_s;
    }

    void previewSummary()
    {
        QFETCH(Channel, channel);
        QFETCH(Ratio, ratio);
        QFETCH(Media, media);
        QFETCH(QString, location);
        QFETCH(MusicMode, music);
        QFETCH(QString, summary);
        compose({channel}, PostType::post, u"Hallo"_s, media);
        f->store->setRatio(ratio);
        f->store->setLocation(location);
        f->store->setMusic(music);
        // Asks the static function directly, so no sheet has to be built to check the wording.
        QCOMPARE(PreviewSheet::summary(*f->store, channel), summary);
    }

    void previewTitleIsTheCustomer()
    {
        // Adding a profile also makes it the current customer, which is why the title shows it
        // although init() had cleared the choice.
        f->store->addProfile(u"Fennelhaus"_s, QString());
        compose({Channel::x}, PostType::post);
        PreviewSheet sheet(*f->store);
        QCOMPARE(sheet.title(), u"Fennelhaus"_s);
        QSignalSpy dismissed(&sheet, &SheetFrame::dismissed);
        QCOMPARE(sheet.defaultButton()->text(), u"Fertig"_s);
        sheet.defaultButton()->click();
        QCOMPARE(dismissed.count(), 1);
    }

    // ---- confirmation

    void whenText_data()
    {
        QTest::addColumn<When>("when");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        const QDateTime march(QDate(2025, 3, 14), QTime(9, 5), Qt::LocalTime);
        QTest::newRow("later") << When::later << march << u"am 14.03.2025 um 09:05 Uhr"_s;
        // The same moment given in UTC has to be converted to local time before it is printed.
        // Otherwise the hour would be off wherever local time differs from UTC.
        QTest::newRow("later, given in UTC")
            << When::later << march.toUTC() << u"am 14.03.2025 um 09:05 Uhr"_s;
        // A date is passed here too and has to be ignored.
        QTest::newRow("now") << When::now << march << u"jetzt sofort"_s;
    }

    void whenText()
    {
        QFETCH(When, when);
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        QCOMPARE(ConfirmSheet::whenText(when, date), text);
    }

    void confirmTexts_data()
    {
        QTest::addColumn<When>("when");
        QTest::addColumn<QList<Channel>>("channels");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("warning");
        QTest::newRow("now with WhatsApp")
            << When::now << QList{Channel::instagram, Channel::whatsapp} << u"Posten"_s << false;
        // The warning needs both conditions: a planned post and a channel that is handed over to
        // another app. The rows around it each lack one of them.
        QTest::newRow("later with WhatsApp")
            << When::later << QList{Channel::instagram, Channel::whatsapp} << u"Einplanen"_s << true;
        QTest::newRow("later without hand-offs")
            << When::later << QList{Channel::instagram, Channel::tiktok} << u"Einplanen"_s << false;
    }

    void confirmTexts()
    {
        QFETCH(When, when);
        QFETCH(QList<Channel>, channels);
        QFETCH(QString, button);
        QFETCH(bool, warning);
        compose(channels, PostType::reel, u"Hallo"_s, MediaItem::Kind::video);
        // Time and date are set before the sheet is created, so this test covers what it shows
        // when it opens.
        f->store->setWhen(when);
        f->store->setScheduleDate(QDateTime(QDate(2025, 3, 14), QTime(9, 5)));
        ConfirmSheet sheet(*f->store);
        QCOMPARE(sheet.title(), u"Sind Sie sicher?"_s);
        QCOMPARE(sheet.confirmButton()->text(), button);
        QCOMPARE(sheet.defaultButton(), sheet.confirmButton());

        const QStringList texts = sheet.shownTexts();
        const QString warningText = u"WhatsApp und Indeed lassen sich nicht planen und öffnen sich sofort."_s;
        QCOMPARE(texts.contains(warningText), warning);
        QVERIFY(texts.contains(u"Format 9:16 · Ton aus Video"_s));
        QVERIFY(texts.contains(
            u"Kosten: keine Extrakosten pro Beitrag – im Abo des Posting-Dienstes enthalten."_s));
        // The words in brackets depend on the channel: the same reel is a "Reel" on Instagram, a
        // "Video-Broadcast" on WhatsApp and a "Video" on TikTok.
        QVERIFY(texts.contains(channels.contains(Channel::whatsapp)
                                   ? u"Instagram (Reel), WhatsApp (Video-Broadcast)"_s
                                   : u"Instagram (Reel), TikTok (Video)"_s));
        const QString when_ = when == When::later ? u"am 14.03.2025 um 09:05 Uhr"_s : u"jetzt sofort"_s;
        // No customer is chosen, so the name between "Für" and "geht" is empty and two blanks
        // meet.
        QCOMPARE(sheet.leadLabel()->accessibleName(), u"Für  geht der Beitrag "_s + when_ + u" raus auf:"_s);
    }

    void confirmLeadKeepsTheEmptyName()
    {
        compose({Channel::x}, PostType::post);
        ConfirmSheet sheet(*f->store);
        QTextDocument shown;
        // The label holds rich text. Running it through a document gives the words as the user
        // sees them.
        shown.setHtml(sheet.leadLabel()->text());
        QCOMPARE(shown.toPlainText(), u"Für  geht der Beitrag jetzt sofort raus auf:"_s);

        // The angle brackets must be escaped in the label's markup. Otherwise "<Ost>" would be
        // read as a tag and vanish from the name. The sheet already exists, so this also shows
        // that it follows a change of customer.
        f->store->addProfile(u"Café <Ost>"_s, QString());
        shown.setHtml(sheet.leadLabel()->text());
        QCOMPARE(shown.toPlainText(), u"Für Café <Ost> geht der Beitrag jetzt sofort raus auf:"_s);
    }

    void confirmStartsThePublishAfterClosing()
    {
        // A hand-off alone: the run needs neither the network nor an export.
        compose({Channel::whatsapp}, PostType::post);
        auto sheet = std::make_unique<ConfirmSheet>(*f->store);
        QSignalSpy dismissed(sheet.get(), &SheetFrame::dismissed);
        sheet->confirmButton()->click();
        QCOMPARE(dismissed.count(), 1);
        QVERIFY(!f->store->busy()); // the sheet goes first, the run a moment later
        // Destroyed before the delayed start is due, so a start tied to the sheet's lifetime would
        // be lost and the wait below would run out.
        sheet.reset();              // and the run does not depend on the sheet
        QTRY_VERIFY_WITH_TIMEOUT(f->store->showResults(), 5000);
        QCOMPARE(f->store->lastResults().size(), 1);
    }

    void cancelOnlyCloses()
    {
        compose({Channel::x}, PostType::post);
        ConfirmSheet sheet(*f->store);
        QSignalSpy dismissed(&sheet, &SheetFrame::dismissed);
        QSignalSpy busy(f->store.get(), &PublishStore::busyChanged);
        // The button is found by its German label, so a changed label shows up as a missing
        // dismissal below.
        for (QPushButton *button : sheet.findChildren<QPushButton *>()) {
            if (button->text() == u"Abbrechen"_s)
                button->click();
        }
        QCOMPARE(dismissed.count(), 1);
        // Waits 100 ms longer than the delay after which a confirmed run starts. Checking at once
        // would prove nothing, because even a confirmed run is not busy yet at that moment.
        QTest::qWait(ConfirmSheet::startDelayMs + 100);
        QCOMPARE(busy.count(), 0);
    }

    // ---- results

    void resultsTitle_data()
    {
        QTest::addColumn<QList<PostResult>>("results");
        QTest::addColumn<When>("when");
        QTest::addColumn<QString>("title");
        const PostResult ok = result(u"X"_s, true, u"Gepostet"_s);
        const PostResult failed = result(u"X"_s, false, u"Abgelehnt"_s);
        QTest::newRow("all ok now") << QList{ok, ok} << When::now << u"Alles gepostet"_s;
        QTest::newRow("all ok later") << QList{ok} << When::later << u"Alles eingeplant"_s;
        QTest::newRow("one failed") << QList{ok, failed} << When::later << u"Nicht alles hat geklappt"_s;
        // An unanswered channel is stored as not ok, with a flag that sets it apart from a real
        // refusal.
        PostResult unclear = result(u"X"_s, false, PostResult::unclearText.toString());
        unclear.unclear = true;
        // Success, failure and an unanswered channel together: the uncertainty decides the title,
        // ahead of the failure.
        QTest::newRow("one unanswered") << QList{ok, failed, unclear} << When::now << u"Ob alles ankam, ist unklar"_s;
        // With no results there is no failure either, so an empty list reads as success.
        QTest::newRow("empty now") << QList<PostResult>{} << When::now << u"Alles gepostet"_s;
        QTest::newRow("empty later") << QList<PostResult>{} << When::later << u"Alles eingeplant"_s;
    }

    void resultsTitle()
    {
        QFETCH(QList<PostResult>, results);
        QFETCH(When, when);
        QFETCH(QString, title);
        // The title is checked twice, first from the static function and then from a sheet that
        // reads the same values out of the store.
        QCOMPARE(ResultsSheet::title(results, when), title);
        f->store->setWhen(when);
        f->store->setLastResults(results);
        ResultsSheet sheet(*f->store);
        QCOMPARE(sheet.title(), title);
        const QList<ResultSymbol *> symbols = sheet.findChildren<ResultSymbol *>();
        QCOMPARE(symbols.size(), results.size());
        // An unanswered channel is marked as unclear, to the eye and to a screen reader.
        const auto unclearCount = std::count_if(results.cbegin(), results.cend(), [](const PostResult &r) { return r.unclear; });
        QCOMPARE(std::count_if(symbols.cbegin(), symbols.cend(),
                               [](const ResultSymbol *s) { return s->accessibleName() == u"Unklar"_s; }),
                 unclearCount);
    }

    void resultsDetail_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("linked");
        QTest::newRow("post address") << u"https://x.com/brightfin/status/1"_s << true;
        QTest::newRow("plain http") << u"http://example.org/p"_s << true;
        QTest::newRow("text") << u"Gepostet"_s << false;
        // The scheme is compared with case in mind, so this address stays plain text.
        QTest::newRow("upper case scheme") << u"HTTPS://x.com/p"_s << false;
        // Starting with "http" is not enough to become a link. A server's error text has to stay
        // readable.
        QTest::newRow("http prefix, no address") << u"http Fehler 500"_s << false;
    }

    void resultsDetail()
    {
        QFETCH(QString, detail);
        QFETCH(bool, linked);
        // The second result has a plain text and failed, so a sheet mixes both kinds of line, and
        // its text must appear in either case.
        f->store->setLastResults({result(u"X"_s, true, detail), result(u"TikTok"_s, false, u"Abgelehnt"_s)});
        ResultsSheet sheet(*f->store);
        const QList<LinkButton *> links = sheet.findChildren<LinkButton *>();
        QCOMPARE(links.size(), linked ? 1 : 0);
        const QStringList texts = labelTexts(&sheet);
        // A link replaces the address, which is then not shown as text. Without a link the detail
        // itself is the text.
        QCOMPARE(texts.contains(detail), !linked);
        QVERIFY(texts.contains(u"Abgelehnt"_s));
        const QList<ResultSymbol *> symbols = sheet.findChildren<ResultSymbol *>();
        QCOMPARE(symbols.size(), 2);
        // One result succeeded and one failed, so the two symbols have to differ. The order of the
        // search does not matter for that.
        QVERIFY(symbols.value(0)->isOk() != symbols.value(1)->isOk());
        if (!linked) {
            for (QLabel *label : sheet.card()->findChildren<QLabel *>()) {
                if (label->text() == detail)
                    QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
            }
            return;
        }
        LinkButton *link = links.value(0);
        QCOMPARE(link->text(), u"Beitrag ansehen"_s);
        QCOMPARE(link->accessibleName(), u"Beitrag ansehen"_s);
        QVERIFY(link->focusPolicy() & Qt::TabFocus);
        QTest::mouseClick(link, Qt::LeftButton);
        // The address goes through the recording desktop, so the click can be checked without a
        // browser opening.
        QCOMPARE(f->desktop.opened, QList<QUrl>{QUrl(detail)});
    }

    // After a run in which Facebook failed, the sheet offers to send to the failed channels again; the
    // button is busy while that runs, and the merged outcome replaces the failed line.
    void resultsRetryTheFailed()
    {
        // Declared before the store below, so the service is still there when that store is
        // destroyed.
        test::FakePostingService service;
        PublishStore::Services services;
        services.desktop = &f->desktop;
        services.network = &f->network;
        // This is what keeps the test local: posts go to the fake service's address. The
        // credentials are those the fixture has already installed.
        services.addresses.apiRoot = service.apiRoot();
        PublishStore store(services);
        store.setChannels({Channel::instagram, Channel::facebook, Channel::whatsapp});
        store.setPostType(PostType::post);
        store.setCaption(u"Hallo"_s);
        // Queued before publish(), so the answer is waiting when the request arrives. It accepts
        // Instagram and refuses Facebook. WhatsApp is handed over and does not appear in it.
        service.enqueue(test::FakePostingService::Reply::json(
            200, "{\"status\": \"error\", \"postIds\": [{\"platform\": \"instagram\"}], "
                 "\"errors\": [{\"platform\": \"facebook\", \"message\": \"Abgelehnt\"}]}"));
        store.publish();
        QTRY_VERIFY_WITH_TIMEOUT(store.showResults() && !store.busy(), 10000);

        ResultsSheet sheet(store);
        QPushButton *retry = sheet.retryButton();
        // The sheet is never shown, so isVisible() would be false in any case. isVisibleTo() tells
        // whether the button would appear along with the sheet.
        QVERIFY(retry->isVisibleTo(&sheet));
        QCOMPARE(retry->text(), u"Fehlgeschlagene erneut senden"_s);
        QCOMPARE(sheet.defaultButton()->text(), u"Fertig"_s); // Return still closes the sheet
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(retry);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), u"Fehlgeschlagene erneut senden"_s);

        service.enqueue(test::FakePostingService::Reply::json(200, "{\"status\": \"success\"}", 300));
        QTest::mouseClick(retry, Qt::LeftButton);
        // The run starts inside the click, without the delay that the confirmation uses, so the
        // store is busy straight away.
        QVERIFY(store.busy());
        QVERIFY(!sheet.retryButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!store.busy(), 10000);
        QCOMPARE(service.requests.size(), 2);
        // The second request names Facebook alone. Sending Instagram again would publish the post
        // there twice.
        QCOMPARE(service.requests[1].json()[u"platforms"_s].toArray(), QJsonArray{u"facebook"_s});
        QCOMPARE(sheet.title(), u"Alles gepostet"_s);
        // Still three lines: the new answer takes the place of the failed one and is not added as
        // a fourth.
        QCOMPARE(sheet.findChildren<ResultSymbol *>().size(), 3);
        QVERIFY(!sheet.retryButton()->isVisibleTo(&sheet));
    }

    void resultsWithoutAFailedServiceChannelOfferNoRetry()
    {
        // Results that no run of this store produced: there is nothing it could send again.
        f->store->setLastResults({result(u"X"_s, false, u"Abgelehnt"_s)});
        ResultsSheet sheet(*f->store);
        QVERIFY(!sheet.retryButton()->isVisibleTo(&sheet));
    }

    void resultsFollowTheStore()
    {
        // Opened with no results at all, so both the title and the line checked below must come
        // from the later change.
        ResultsSheet sheet(*f->store);
        QCOMPARE(sheet.findChildren<ResultSymbol *>().size(), 0);
        f->store->setLastResults({result(u"X"_s, false, u"Abgelehnt"_s)});
        QCOMPARE(sheet.title(), u"Nicht alles hat geklappt"_s);
        QCOMPARE(sheet.findChildren<ResultSymbol *>().size(), 1);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    // Runs before any sheet is built, so the widgets are created with the theme and the accessible
    // roles and names in place.
    Theme::apply(app);
    controls::installAccessibility();
    TestPublishSheets test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_publishsheets.moc"
