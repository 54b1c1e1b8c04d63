// Renders the real window offscreen in a few states into PNG files, for the documentation and for
// looking at the window without a desktop:
//
//   lumen-screenshots OUT_DIR SUFFIX      (run with QT_QPA_PLATFORM=offscreen and QT_SCALE_FACTOR=1 or 2)
//
// It works on whatever data and settings folders it is given; scripts/screenshots.sh gives it fresh
// ones, so no real customer file or key is ever touched or shown.
#include "history/HistoryStore.h"
#include "model/Profile.h"
#include "app/PublishStore.h"
#include "app/AheadExport.h"
#include "model/Secrets.h"
#include "model/TeamDatabase.h"
#include "platform/CredentialStore.h"
#include "platform/Desktop.h"
#include "ui/calendar/CalendarDays.h"
#include "ui/calendar/CalendarPage.h"
#include "ui/calendar/WeekView.h"
#include "ui/controls/ControlsAccessibility.h"
#include "ui/composer/CaptionSection.h"
#include "ui/composer/FirstCommentField.h"
#include "ui/composer/FrameStrip.h"
#include "ui/composer/MediaCard.h"
#include "ui/composer/MediaStrip.h"
#include "ui/composer/NetworkTexts.h"
#include "ui/composer/OptionsSection.h"
#include "ui/composer/TrimSection.h"
#include "ui/history/HistorySheet.h"
#include "ui/motion/Artwork.h"
#include "ui/sheets/ProfileSheet.h"
#include "ui/sheets/SettingsSheet.h"
#include "ui/sheets/SheetHost.h"
#include "ui/sheets/TeamDatabaseCard.h"
#include "ui/theme/Theme.h"
#include "ui/window/CustomerBar.h"
#include "ui/window/MainView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>

#include <tuple>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// Pictures need no sounds, browsers or panels.
class QuietDesktop final : public Desktop
{
public:
    void playSound(const QString &) override {}
    bool openUrl(const QUrl &) override { return false; }
    bool hasHandler(const QString &) override { return false; }
    void reveal(const QString &) override {}
    void setClipboardText(const QString &) override {}
    QCoro::Task<std::optional<QString>> chooseFile(OpenPanel) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> chooseSaveLocation(QString, QString, QStringList) override
    {
        co_return std::nullopt;
    }
};

// The keys live in memory: the pictures show a post that can really be sent, and no real key is read.
class MemoryStore final : public CredentialStore
{
public:
    std::optional<QHash<QString, QString>> readAll() override { return items; }
    bool write(const QString &key, const QString &value) override
    {
        items.insert(key, value);
        return true;
    }
    bool remove(const QString &key) override
    {
        items.remove(key);
        return true;
    }

    QHash<QString, QString> items;
};

void settle()
{
    // Layouts, deferred deletions and the first frames of the animations.
    for (int i = 0; i < 5; ++i) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool save(const QImage &image, const QString &dir, const QString &name, const QString &suffix)
{
    const QString path = dir + u'/' + name + suffix + u".png"_s;
    if (!image.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

QImage shot(QWidget &window)
{
    settle();
    return window.grab().toImage();
}

// A posting service on this machine that takes uploads and answers every post with one scripted JSON
// body, so the results sheet can show what a real run produced, the button for retrying a failed
// channel included.
class ScriptedService final : public QObject
{
public:
    explicit ScriptedService(QByteArray answer)
        : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            }
        });
    }

    // Posting requests are read and then met with a closed connection: no answer at all.
    void setSilent(bool silent) { m_silent = silent; }

    [[nodiscard]] QUrl apiRoot() const
    {
        return QUrl(u"http://127.0.0.1:%1/api"_s.arg(m_server.serverPort()));
    }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &received = m_received[socket];
        received += socket->readAll();
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        qint64 length = 0;
        for (const QByteArray &line : received.left(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (received.size() < headEnd + 4 + length)
            return;
        const QByteArray requestLine = received.left(received.indexOf("\r\n"));
        m_received.remove(socket);
        // The upload's two steps are answered as the service would; everything else gets the script.
        QByteArray answer = m_answer;
        if (requestLine.contains("/user")) {
            answer = R"({"activeSocialAccounts": ["instagram", "tiktok", "twitter", "facebook", "linkedin",
                         "youtube", "threads"]})";
        } else if (requestLine.contains("/media/uploadUrl")) {
            answer = R"({"uploadUrl": ")" + apiRoot().resolved(QUrl(u"/upload"_s)).toEncoded() +
                     R"(", "accessUrl": "https://cdn.example/medium.jpg"})";
        } else if (requestLine.startsWith("PUT")) {
            answer.clear();
        } else if (m_silent && requestLine.startsWith("POST")) {
            socket->disconnectFromHost();
            return;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                      "Content-Length: " +
                      QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
        socket->disconnectFromHost();
    }

    QByteArray m_answer;
    bool m_silent = false;
    QHash<QTcpSocket *, QByteArray> m_received;
    QTcpServer m_server;
};

// Runs a publish to its end; false when it did not end in time.
bool settleRun(PublishStore &store)
{
    store.publish();
    for (int i = 0; i < 200 && store.busy(); ++i)
        settle();
    if (store.busy())
        std::fprintf(stderr, "the run did not end\n");
    return !store.busy();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(u"Lumen Publish"_s);
    QApplication::setApplicationName(u"Lumen Publish"_s);
    if (argc < 3) {
        std::fprintf(stderr, "usage: lumen-screenshots OUT_DIR SUFFIX\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString suffix = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(dir);
    Theme::apply(app);
    controls::installAccessibility();
    auto keys = std::make_shared<MemoryStore>();
    keys->items.insert(Secrets::apiKeyEntry.toString(), u"K7QW-2MZ4-PL9X-81RD"_s);
    keys->items.insert(Secrets::xApiKeyEntry.toString(), u"xk-4f1c9a"_s);
    keys->items.insert(Secrets::xApiSecretEntry.toString(), u"xs-77b2e0"_s);
    Secrets::install(keys);

    QuietDesktop desktop;
    QNetworkAccessManager network;
    ScriptedService service(
        R"({"postIds": [{"platform": "instagram", "postUrl": "https://www.instagram.com/p/C0ffee/"}],
            "errors": [{"platform": "twitter", "message": "Status is a duplicate."}]})");
    ServiceAddresses addresses = ServiceAddresses::defaults();
    addresses.apiRoot = service.apiRoot();
    // A history on the fresh data folder, so the run below is recorded as every run is.
    HistoryStore history;
    PublishStore::Services services{&desktop, &network, addresses};
    services.history = &history;
    PublishStore store(services);
    for (const QString &name : {u"Café Nord"_s, u"Fennelhaus"_s, u"Bäckerei Süd"_s})
        store.addProfile(name, QString());
    store.select(store.profiles().at(1).id);
    store.report(u"Einmal einfügen, überall posten."_s, PublishStore::StatusKind::info);

    MainWindow window(store);
    window.show();
    window.activateWindow();
    bool ok = save(shot(window), dir, u"start"_s, suffix);

    store.setShowSettings(true);
    ok = save(shot(window), dir, u"settings"_s, suffix) && ok;
    // A team's server chosen and filled in, its card scrolled into sight; nothing is checked or stored.
    if (auto *sheet = qobject_cast<SettingsSheet *>(window.sheets()->current())) {
        TeamDatabaseCard *team = sheet->teamCard();
        team->setWhere(TeamDatabaseCard::Where::server);
        team->hostField()->setText(u"db.agentur.example"_s);
        team->databaseField()->setText(u"team"_s);
        team->userField()->setText(u"anna"_s);
        team->passwordField()->setText(u"Morgenkaffee-42"_s);
        team->memberField()->setText(u"Anna Berg"_s);
        settle();
        sheet->ensureVisible(team);
        ok = save(shot(window), dir, u"settings-team"_s, suffix) && ok;
    } else {
        ok = false;
    }
    store.setShowSettings(false);
    // Background exports would make the pictures depend on timing; one state below shows one.
    store.aheadExport().setEnabled(false);

    store.setShowNewProfile(true);
    if (auto *sheet = qobject_cast<ProfileSheet *>(window.sheets()->current())) {
        sheet->nameField()->setText(u"   "_s);
        sheet->defaultButton()->click();
    }
    ok = save(shot(window), dir, u"customer-empty-name"_s, suffix) && ok;
    store.setShowNewProfile(false);

    // The alert is a window of its own; it is drawn where the desktop would put it, over the window.
    store.setShowDelete(true);
    settle();
    if (QMessageBox *box = window.mainView()->customerBar()->deleteAlert()) {
        QImage composed = shot(window);
        const QImage alert = box->grab().toImage();
        QPainter painter(&composed);
        painter.fillRect(QRectF(QPointF(0, 0), composed.deviceIndependentSize()), QColor(0, 0, 0, 90));
        const QSizeF alertSize = alert.deviceIndependentSize();
        const QPointF at((composed.deviceIndependentSize().width() - alertSize.width()) / 2,
                         composed.deviceIndependentSize().height() / 3 - alertSize.height() / 2);
        painter.drawImage(at, alert);
        painter.end();
        ok = save(composed, dir, u"delete-confirmation"_s, suffix) && ok;
        box->reject();
    } else {
        ok = false;
    }
    // The lower half of the column with a real photo in the crop stage, then the preview sheet.
    const QString media = qEnvironmentVariable("LUMEN_SCREENSHOT_MEDIA");
    if (!media.isEmpty()) {
        store.load(QUrl::fromLocalFile(media));
        for (int i = 0; i < 100 && !store.media(); ++i)
            settle();
        store.setFocus({0.3, 0.5});
        ok = save(shot(window), dir, u"medium"_s, suffix) && ok;
    }
    // The subject found in a landscape photo with a face on its right, for a 9:16 crop.
    const QString face = qEnvironmentVariable("LUMEN_SCREENSHOT_FACE");
    if (!face.isEmpty()) {
        store.setMedia(std::nullopt);
        store.load(QUrl::fromLocalFile(face));
        for (int i = 0; i < 100 && !store.media(); ++i)
            settle();
        store.setPostType(PostType::reel);
        store.findSubject();
        for (int i = 0; i < 200 && !store.status().startsWith(u"Motiv gefunden"_s); ++i)
            settle();
        window.mainView()->scrollArea()->verticalScrollBar()->setValue(0);
        settle();
        ok = save(shot(window), dir, u"subject"_s, suffix) && ok;
    }
    // The crop window following the face as it walks: the path through the picture, the moment at
    // the playhead, and the playhead on the strip.
    const QString walk = qEnvironmentVariable("LUMEN_SCREENSHOT_WALK");
    if (!walk.isEmpty()) {
        store.setMedia(std::nullopt);
        store.load(QUrl::fromLocalFile(walk));
        for (int i = 0; i < 200 && !store.media(); ++i)
            settle();
        store.setPostType(PostType::reel);
        store.setFollowing(true);
        for (int i = 0; i < 400 && store.status() != u"Der Ausschnitt folgt dem Motiv."_s; ++i)
            settle();
        store.setPlayhead(4.0);
        for (int i = 0; i < 40; ++i)
            settle();
        // The stage and, below it, the strip with the playhead.
        window.mainView()->scrollArea()->verticalScrollBar()->setValue(260);
        settle();
        ok = save(shot(window), dir, u"follow"_s, suffix) && ok;
        store.setFollowing(false);
        // The same video prepared in the background: the quiet mark on its card.
        store.aheadExport().setEnabled(true);
        for (int i = 0; i < 1200 && store.aheadExport().state() != AheadExport::State::ready; ++i)
            settle();
        ok = save(shot(window), dir, u"prepared"_s, suffix) && ok;
        store.aheadExport().setEnabled(false);
    }
    // A carousel of five real photos: the row of thumbnails over the crop stage, the second one
    // selected, and the preview of what each network gets.
    const QStringList carousel = qEnvironmentVariable("LUMEN_SCREENSHOT_CAROUSEL").split(u':', Qt::SkipEmptyParts);
    if (carousel.size() > 1) {
        store.setChannels({Channel::instagram, Channel::threads, Channel::facebook});
        store.setPostType(PostType::post);
        store.setRatio(Ratio::feed);
        store.setCaption(u"Wochenmarkt am Samstag 🍓 Fünf Stände, fünf Geschichten – wischt durch! #markt"_s);
        QList<QUrl> urls;
        for (const QString &file : carousel)
            urls.append(QUrl::fromLocalFile(file));
        store.load(urls);
        for (int i = 0; i < 400 && store.mediaList().size() < carousel.size(); ++i)
            settle();
        store.selectMedium(1);
        store.setFocus({0.4, 0.5});
        for (int i = 0; i < 10; ++i)
            settle();
        if (auto *strip = window.findChild<MediaStrip *>())
            window.mainView()->scrollArea()->ensureWidgetVisible(strip, 0, 40);
        settle();
        ok = save(shot(window), dir, u"carousel"_s, suffix) && ok;
        store.setShowPreview(true);
        ok = save(shot(window), dir, u"carousel-preview"_s, suffix) && ok;
        store.setShowPreview(false);
        settle();
        // The same photos for Instagram and TikTok: the selected one's description on its card and,
        // below, TikTok's options with the visibility it takes for photo posts.
        store.setChannels({Channel::instagram, Channel::tiktok});
        store.setAltText(1, u"Wasserfall über einer Felsküste, davor eine grüne Bucht"_s);
        PostOptions options;
        options.tiktokVisibility = PostOptions::TikTokVisibility::followers;
        store.setPostOptions(options);
        settle();
        QScrollArea *area = window.mainView()->scrollArea();
        if (auto *card = window.findChild<MediaCard *>())
            area->verticalScrollBar()->setValue(card->mapTo(area->widget(), QPoint(0, 0)).y() - 12);
        ok = save(shot(window), dir, u"picture-description"_s, suffix) && ok;
        if (auto *section = window.findChild<OptionsSection *>())
            area->ensureWidgetVisible(section, 0, 40);
        ok = save(shot(window), dir, u"options-photos"_s, suffix) && ok;
    }
    // A reel of the phone video for Instagram, TikTok and YouTube: a row of options for each.
    if (const QString clip = qEnvironmentVariable("LUMEN_SCREENSHOT_VIDEO"); !clip.isEmpty()) {
        while (!store.mediaList().isEmpty())
            store.removeMedium(0);
        store.load(QUrl::fromLocalFile(clip));
        for (int i = 0; i < 200 && !store.media(); ++i)
            settle();
        store.setChannels({Channel::instagram, Channel::tiktok, Channel::youtube});
        store.setPostType(PostType::reel);
        store.setCaption(u"Vier Sekunden Sommerfest 🎉 Am Freitag geht es weiter. #sommerfest"_s);
        PostOptions options;
        options.youtubeVisibility = PostOptions::YouTubeVisibility::unlisted;
        options.tiktokCommentsOff = true;
        store.setPostOptions(options);
        settle();
        if (auto *section = window.findChild<OptionsSection *>())
            window.mainView()->scrollArea()->ensureWidgetVisible(section, 0, 40);
        ok = save(shot(window), dir, u"options"_s, suffix) && ok;
    }
    store.setPostOptions(PostOptions{});
    // From here on a post that can really be sent: a phone video, channels that are connected and
    // take it, the keys set, and no warning standing — as the window allows a confirmation and a run.
    const QString video = qEnvironmentVariable("LUMEN_SCREENSHOT_VIDEO");
    if (!video.isEmpty()) {
        while (!store.mediaList().isEmpty())
            store.removeMedium(0);
        store.load(QUrl::fromLocalFile(video));
        for (int i = 0; i < 200 && !store.media(); ++i)
            settle();
    }
    // Each network its own words: X short, LinkedIn a paragraph, Instagram without its hashtags,
    // which go into the first comment; YouTube follows the main text. The X tab is shown; then the
    // preview of what each network gets.
    store.setChannels({Channel::instagram, Channel::x, Channel::linkedin, Channel::youtube});
    store.setPostType(PostType::post);
    store.setRatio(Ratio::portrait);
    store.setCaption(u"Sommerfest im Fennelhaus am 12. Juli 🎉\nAm Freitag ab 17 Uhr gibt es im Hof Live-Musik "
                     u"von den Kellerkindern, Gegrilltes und Eis für die Kleinen. Eintritt frei – bringt eure "
                     u"Nachbarn mit! #sommerfest #fennelhaus #hofkultur"_s);
    store.setOwnTexts(true);
    store.setNetworkText(Channel::x, u"Freitag ab 17 Uhr: Sommerfest im Fennelhaus 🎉 Live-Musik, Grill, "
                                     u"Eintritt frei."_s);
    store.setNetworkText(
        Channel::linkedin,
        u"Am Freitag, 12. Juli, öffnen wir ab 17 Uhr unseren Hof für das Sommerfest im Fennelhaus. Nach einem "
        u"Jahr mit vielen neuen Gesichtern im Team möchten wir uns bei allen bedanken, die uns begleitet haben: "
        u"bei unseren Stammgästen, den Lieferanten aus der Region und der ganzen Nachbarschaft. Es gibt "
        u"Live-Musik, Gegrilltes vom Hof und genug Zeit für gute Gespräche. Der Eintritt ist frei – wir freuen "
        u"uns auf euch."_s);
    store.setNetworkText(Channel::instagram,
                         u"Sommerfest im Fennelhaus 🌞🎉\nFreitag, 12. Juli, ab 17 Uhr im Hof: Live-Musik von den "
                         u"Kellerkindern, Grill und Eis für die Kleinen. Eintritt frei – bringt eure Nachbarn mit!"_s);
    store.setFirstComment(u"#sommerfest #fennelhaus #hofkultur #livemusik #sommerabend"_s);
    if (auto *caption = window.findChild<CaptionSection *>()) {
        caption->networkTexts()->showNetwork(Channel::x);
        settle();
        QScrollArea *area = window.mainView()->scrollArea();
        area->ensureWidgetVisible(caption->firstComment(), 0, 24);
        area->ensureWidgetVisible(caption->networkTexts(), 0, 24);
        settle();
        ok = save(shot(window), dir, u"network-texts"_s, suffix) && ok;
        store.setShowPreview(true);
        ok = save(shot(window), dir, u"network-preview"_s, suffix) && ok;
        store.setShowPreview(false);
    } else {
        ok = false;
    }
    store.setOwnTexts(false);
    store.clearNetworkTexts();
    store.setFirstComment(QString());

    store.setChannels({Channel::instagram, Channel::tiktok, Channel::x, Channel::whatsapp});
    store.setPostType(PostType::post);
    store.setRatio(Ratio::portrait);
    store.setMusic(MusicMode::original);
    store.setWhen(When::now);
    store.setCaption(u"Sommerfest am Freitag ab 17 Uhr 🎉☀️ Live-Musik, Grill und Eis für die Kleinen 👨‍👩‍👧 "
                     u"#sommerfest #fennelhaus"_s);
    for (int i = 0; i < 100 && (store.checkingConnections() || !store.connected()); ++i)
        settle();
    if (!store.notes().isEmpty()) {
        std::fprintf(stderr, "the post to be confirmed has warnings: %s\n",
                     qPrintable(store.notes().join(u" | "_s)));
        ok = false;
    }
    QScrollBar *scroll = window.mainView()->scrollArea()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    ok = save(shot(window), dir, u"publish"_s, suffix) && ok;
    store.setShowPreview(true);
    ok = save(shot(window), dir, u"preview"_s, suffix) && ok;
    store.setShowPreview(false);
    store.setShowConfirm(true);
    ok = save(shot(window), dir, u"confirmation"_s, suffix) && ok;
    store.setShowConfirm(false);

    // A run in progress: what the window shows while the export is two fifths done. Only the
    // store's fields are set; nothing is exported or sent.
    store.setBusy(true);
    store.report(u"Wird hochgeladen …"_s, PublishStore::StatusKind::info);
    store.setPublishProgress(0.42);
    ok = save(shot(window), dir, u"progress"_s, suffix) && ok;
    store.setPublishProgress(std::nullopt);
    store.setBusy(false);

    // A real run against a service on this machine that publishes on Instagram and TikTok and refuses
    // the post on X; WhatsApp is handed off.
    ok = settleRun(store) && ok;
    store.setShowResults(true);
    ok = save(shot(window), dir, u"results"_s, suffix) && ok;
    store.setShowResults(false);

    // The same post once more, its request read and never answered: unclear, not failed.
    service.setSilent(true);
    ok = settleRun(store) && ok;
    service.setSilent(false);
    store.setShowResults(true);
    ok = save(shot(window), dir, u"results-unclear"_s, suffix) && ok;
    store.setShowResults(false);

    // The history beside that run: a planned post, a run cut off by a crash and a draft.
    const Profile *current = store.currentProfile();
    const auto earlier = [&](const QString &caption, int hoursAgo) {
        HistoryEntry e;
        e.created = QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo);
        e.customerId = current->id;
        e.customerName = current->name;
        e.caption = caption;
        e.channels = {Channel::instagram, Channel::facebook, Channel::linkedin};
        e.postType = PostType::post;
        e.ratio = Ratio::feed;
        e.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        return e;
    };
    HistoryEntry planned = earlier(u"Herbstmarkt am Samstag 🍂 Kürbissuppe und Apfelkuchen ab 11 Uhr"_s, 26);
    planned.schedule = QDateTime::currentDateTimeUtc().addDays(3);
    planned.state = HistoryEntry::State::done;
    planned.mediaSource = u"/home/anna/Bilder/herbstmarkt.jpg"_s;
    planned.outcomes = {{u"instagram"_s, true, {}, {}, {}}, {u"facebook"_s, true, {}, {}, {}},
                        {u"linkedin"_s, true, {}, {}, {}}};
    HistoryEntry cut = earlier(u"Neue Wochenkarte ist da – jetzt reservieren!"_s, 50);
    cut.state = HistoryEntry::State::interrupted;
    cut.mediaSource = u"/home/anna/Videos/wochenkarte.mp4"_s;
    cut.isVideo = true;
    const bool recorded = history.record(planned) && history.record(cut);
    store.setCaption(u"Adventsmarkt: Glühwein, Waffeln und Live-Musik am ersten Advent"_s);
    store.keepDraft();
    store.setCaption(QString());
    if (!recorded)
        ok = false;
    store.setShowHistory(true);
    ok = save(shot(window), dir, u"history"_s, suffix) && ok;
    if (auto *sheet = qobject_cast<HistorySheet *>(window.sheets()->current())) {
        sheet->open(*history.entry(cut.id));
        ok = save(shot(window), dir, u"history-entry"_s, suffix) && ok;
    } else {
        ok = false;
    }
    store.setShowHistory(false);

    // The calendar: this week and this month of three customers, each in its colour, with posts sent,
    // planned, failed and cut off, two of one customer within an hour, and a photo on some cards.
    {
        const QDate monday = CalendarDays::mondayOf(QDate::currentDate());
        const QString photo = qEnvironmentVariable("LUMEN_SCREENSHOT_MEDIA");
        const auto post = [&](int customer, int day, int hour, int minute, const QString &caption,
                              QList<Channel> channels, bool failed = false, bool interrupted = false) {
            const Profile &who = store.profiles().at(customer);
            HistoryEntry e;
            const QDateTime when = CalendarDays::utcAt(monday.addDays(day), QTime(hour, minute));
            const bool ahead = when > QDateTime::currentDateTimeUtc();
            e.created = ahead ? QDateTime::currentDateTimeUtc().addDays(-1) : when;
            e.customerId = who.id;
            e.customerName = who.name;
            e.caption = caption;
            e.channels = channels;
            e.postType = PostType::post;
            e.ratio = Ratio::feed;
            e.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
            e.state = interrupted ? HistoryEntry::State::interrupted : HistoryEntry::State::done;
            e.servicePostId = u"svc-"_s + QUuid::createUuid().toString(QUuid::Id128);
            if (ahead)
                e.schedule = when;
            if (!photo.isEmpty() && (day + hour) % 3 == 0)
                e.mediaSource = photo;
            for (int i = 0; i < channels.size(); ++i)
                e.outcomes.append({rawValue(channels.at(i)), !(failed && i == channels.size() - 1), {}, {}, {}});
            return history.record(e);
        };
        using C = Channel;
        bool calendar = true;
        for (int week = -2; week <= 2; ++week) {
            const int d = week * 7;
            calendar = post(0, d + 0, 8, 30, u"Frühstück bis 12 Uhr – heute mit Rührei vom Hof"_s, {C::instagram, C::facebook}) && calendar;
            calendar = post(1, d + 1, 17, 0, u"Lesung im Fennelhaus: „Winterlicht“"_s, {C::instagram, C::linkedin}) && calendar;
            calendar = post(2, d + 2, 6, 45, u"Frische Brezeln und Zimtschnecken"_s, {C::instagram, C::x}, week == 0) && calendar;
            calendar = post(0, d + 3, 12, 0, u"Mittagstisch: Kürbissuppe"_s, {C::facebook}) && calendar;
            calendar = post(1, d + 4, 18, 0, u"Adventsmarkt im Hof ab 16 Uhr 🎄"_s, {C::instagram, C::facebook, C::threads}) && calendar;
            calendar = post(1, d + 4, 18, 40, u"Noch Plätze frei für die Weinprobe"_s, {C::instagram}) && calendar;
            calendar = post(2, d + 4, 18, 0, u"Stollen vorbestellen"_s, {C::instagram, C::tiktok}) && calendar;
            calendar = post(2, d + 5, 9, 15, u"Samstag: Backstube offen"_s, {C::instagram, C::x}, false, week == -1) && calendar;
            calendar = post(0, d + 6, 10, 0, u"Sonntagsbrunch – reservieren!"_s, {C::instagram, C::facebook, C::linkedin}) && calendar;
        }
        window.showCalendar();
        if (CalendarPage *page = window.calendar(); page && calendar) {
            page->weekScroll()->verticalScrollBar()->setValue(6 * WeekView::hourHeight);
            ok = save(shot(window), dir, u"calendar-week"_s, suffix) && ok;
            page->setMode(CalendarPage::Mode::month);
            ok = save(shot(window), dir, u"calendar-month"_s, suffix) && ok;
            window.closeCalendar();
        } else {
            ok = false;
        }
    }

    // The pre-flight: a two-minute phone clip as a reel for Instagram and Facebook, whose reels take
    // 90 s at most, with more hashtags than Instagram shows. The note offers the trim; then the range.
    const QString longVideo = qEnvironmentVariable("LUMEN_SCREENSHOT_LONG_VIDEO");
    if (!longVideo.isEmpty()) {
        store.setMedia(std::nullopt);
        store.load(QUrl::fromLocalFile(longVideo));
        for (int i = 0; i < 200 && !store.media(); ++i)
            settle();
        store.setChannels({Channel::instagram, Channel::facebook});
        store.setPostType(PostType::reel);
        store.setCaption(u"Unser Sommerfest in zwei Minuten 🎉 #sommerfest #fennelhaus #grill #livemusik "
                         u"#familie #sommer"_s);
        settle();
        scroll->setValue(scroll->maximum());
        settle();
        ok = save(shot(window), dir, u"preflight-notes"_s, suffix) && ok;
        store.trimTo(90);
        store.setTrim(12, 102);
        auto *trim = window.mainView()->findChild<TrimSection *>();
        if (trim) {
            for (int i = 0; i < 100 && trim->strip()->picturesLoaded() < FrameStrip::pictures; ++i)
                settle();
            window.mainView()->scrollArea()->ensureWidgetVisible(trim, 0, 40);
            settle();
            ok = save(shot(window), dir, u"trim"_s, suffix) && ok;
        } else {
            ok = false;
        }
    }
    // A team's history (when the script found a database server to render it with): the posts of
    // three managers for their customers, each row saying who sent it.
    if (qEnvironmentVariableIsSet("LUMEN_TEST_PG_PORT")) {
        TeamDatabase team;
        team.host = u"localhost"_s;
        team.port = qEnvironmentVariableIntValue("LUMEN_TEST_PG_PORT");
        team.user = qEnvironmentVariable("LUMEN_TEST_PG_USER");
        team.database = u"postgres"_s;
        team.member = u"Anna Berg"_s;
        HistoryStore shared(team, qEnvironmentVariable("LUMEN_TEST_PG_PASSWORD"));
        const QList<std::tuple<QString, int, QString, QList<Channel>>> posts{
            {u"Anna Berg"_s, 1, u"Adventsmarkt im Hof ab 16 Uhr 🎄"_s, {Channel::instagram, Channel::facebook}},
            {u"Jonas Keller"_s, 3, u"Frische Brezeln und Zimtschnecken"_s, {Channel::instagram, Channel::x}},
            {u"Mira Yılmaz"_s, 6, u"Lesung im Fennelhaus: „Winterlicht“"_s, {Channel::linkedin}},
            {u"Anna Berg"_s, 26, u"Mittagstisch: Kürbissuppe"_s, {Channel::facebook}},
            {u"Jonas Keller"_s, 30, u"Noch Plätze frei für die Weinprobe"_s, {Channel::instagram, Channel::threads}},
        };
        bool recorded = shared.isWritable();
        for (const auto &[member, hoursAgo, caption, channels] : posts) {
            HistoryEntry e;
            e.created = QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo);
            e.customerId = store.profiles().at(1).id;
            e.customerName = store.profiles().at(1).name;
            e.caption = caption;
            e.channels = channels;
            e.member = member;
            e.state = HistoryEntry::State::done;
            e.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
            for (Channel c : channels)
                e.outcomes.append({rawValue(c), true, {}, {}, {}});
            recorded = recorded && shared.record(e);
        }
        PublishStore::Services teamServices{&desktop, &network, addresses};
        teamServices.history = &shared;
        PublishStore teamStore(teamServices);
        teamStore.setProfiles(store.profiles());
        teamStore.select(store.profiles().at(1).id);
        MainWindow teamWindow(teamStore);
        teamWindow.resize(window.size());
        teamWindow.show();
        settle();
        teamStore.setShowHistory(true);
        settle();
        ok = recorded && save(shot(teamWindow), dir, u"history-team"_s, suffix) && ok;
    }
    return ok ? 0 : 1;
}
