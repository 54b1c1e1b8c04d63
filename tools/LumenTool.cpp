// lumen-tool: the core on the command line, for developers, scripted checks and benchmarks.
// Each subcommand prints one JSON object on stdout and exits 0, or prints the German error sentence
// on stderr and exits 1. The API key comes from LUMEN_API_KEY (the X app's credentials from
// LUMEN_X_API_KEY and LUMEN_X_API_SECRET), never from the arguments, which other users of the machine
// can read.
//
// `post JOB.json` sends a job whose media are already uploaded ("mediaURL", "mediaURLs") as one
// request, under the job's "idempotencyKey" when it has one, else a fresh one per call; one request
// has one text, so its channels' "texts" must agree. A job with
// "media" (local files, see JobFile.h) is posted as the window posts it: composed in the window's
// store, exported, uploaded, posted and recorded in the window's history, for the window's current
// customer or the one --customer names. Nothing is handed off to WhatsApp or Indeed, since no browser
// may open from a script.
#include "CalendarCommands.h"
#include "TeamCommands.h"
#include "ComposedPost.h"
#include "JobCheck.h"
#include "JobFile.h"
#include "UsageError.h"
#include "focus/CameraPath.h"
#include "focus/FocusFinder.h"
#include "history/HistoryStore.h"
#include "import/ProfileImport.h"
#include "media/MediaError.h"
#include "media/MediaProcessor.h"
#include "media/MediaTypes.h"
#include "model/FileError.h"
#include "model/PublishError.h"
#include "model/TrimRange.h"
#include "publishing/Ayrshare.h"
#include "publishing/TransportError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSet>
#include <QStringDecoder>
#include <QTimer>

#include <cmath>
#include <cstdio>

using namespace lumen;
using namespace lumen::tool;
using namespace Qt::StringLiterals;

namespace {

struct Invocation
{
    QStringList positional;
    QString apiRoot;
    QString profileKey;
    QString preview;
    QString ratio;
    QString focus;
    QString outDir;
    QString music;
    QString musicFile;
    QString musicVolume;
    QString originalVolume;
    QString customer;
    QString limit;
    QString file;
    QString trim;
    bool follow = false;
    QString from;
    QString to;
};

Invocation parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption({u"api-root"_s, u"API root of the posting service"_s, u"URL"_s});
    parser.addOption({u"profile-key"_s, u"profile key of the customer; for a post, instead of the customer's"_s,
                      u"K"_s});
    parser.addOption({u"preview"_s, u"where to write the preview"_s, u"OUT.png"_s});
    parser.addOption({u"ratio"_s, u"format"_s, u"R"_s});
    parser.addOption({u"focus"_s, u"focus point"_s, u"X,Y"_s});
    parser.addOption({u"out-dir"_s, u"export folder for this call"_s, u"DIR"_s});
    parser.addOption({u"music"_s, u"original, own or none"_s, u"MODE"_s});
    parser.addOption({u"music-file"_s, u"the music"_s, u"F"_s});
    parser.addOption({u"music-volume"_s, u"music volume in percent"_s, u"PERCENT"_s});
    parser.addOption({u"original-volume"_s, u"original volume in percent"_s, u"PERCENT"_s});
    parser.addOption({u"customer"_s, u"only this customer's entries; the customer a post belongs to"_s, u"NAME"_s});
    parser.addOption({u"limit"_s, u"at most this many entries"_s, u"N"_s});
    parser.addOption({u"file"_s, u"the medium to check"_s, u"F"_s});
    parser.addOption({u"trim"_s, u"the part of the video to export, in seconds"_s, u"START,END"_s});
    parser.addOption({u"follow"_s, u"the crop follows the video's subject"_s});
    parser.addOption({u"from"_s, u"the calendar's first day"_s, u"DATE"_s});
    parser.addOption(
        {u"to"_s, u"the day after the calendar's last; the time a post moves to"_s, u"DATE|TIME"_s});
    if (!parser.parse(arguments))
        throw UsageError(parser.errorText());
    return {
        parser.positionalArguments(),    parser.value(u"api-root"_s),       parser.value(u"profile-key"_s),
        parser.value(u"preview"_s),      parser.value(u"ratio"_s),          parser.value(u"focus"_s),
        parser.value(u"out-dir"_s),      parser.value(u"music"_s),          parser.value(u"music-file"_s),
        parser.value(u"music-volume"_s), parser.value(u"original-volume"_s), parser.value(u"customer"_s),
        parser.value(u"limit"_s),        parser.value(u"file"_s),           parser.value(u"trim"_s),
        parser.isSet(u"follow"_s),       parser.value(u"from"_s),           parser.value(u"to"_s)};
}

QString apiKey()
{
    return qEnvironmentVariable("LUMEN_API_KEY");
}

Ayrshare::Connection connection(QNetworkAccessManager &network, const Invocation &call)
{
    if (call.apiRoot.isEmpty())
        throw UsageError(u"Bitte --api-root angeben."_s);
    return {&network, QUrl(call.apiRoot), Ayrshare::Timeouts{}};
}

QString argument(const Invocation &call, qsizetype index, const QString &what)
{
    if (call.positional.size() <= index)
        throw UsageError(u"Bitte "_s + what + u" angeben."_s);
    return call.positional.at(index);
}

// The command line's range, START,END in seconds; nothing when it asks for none.
std::optional<TrimRequest> trimOption(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QStringList parts = text.split(u',');
    bool okStart = false;
    bool okEnd = false;
    const double start = parts.value(0).toDouble(&okStart);
    const double end = parts.value(1).toDouble(&okEnd);
    if (parts.size() != 2 || !okStart || !okEnd || !std::isfinite(start) || !std::isfinite(end))
        throw UsageError(u"Bitte --trim als START,END in Sekunden angeben, zum Beispiel 2.5,10."_s);
    return TrimRequest{start, end};
}

QCoro::Task<QJsonObject> post(QNetworkAccessManager &network, Invocation call)
{
    const JobFile file = JobFile::read(argument(call, 1, u"die Auftragsdatei"_s));
    if (file.media) {
        const Ayrshare::Connection service = connection(network, call);
        auto composed = postComposed(network, file, {service.apiRoot, call.customer, call.profileKey});
        const QJsonObject output = co_await std::move(composed);
        co_return output;
    }
    Ayrshare::Job job = file.job;
    if (file.texts) {
        // One request carries one text: the channels' own words go only if they are all the same.
        QSet<QString> words;
        for (Channel c : job.channels) {
            if (apiName(c))
                words.insert(file.textFor(c));
        }
        if (words.size() > 1)
            throw UsageError(u"Verschiedene Texte je Kanal („texts“) gehen nur mit „media“: ein Auftrag mit "
                             u"„mediaURL“ ist eine Anfrage mit einem Text."_s);
        if (!words.isEmpty())
            job.caption = *words.cbegin();
    }
    // The X app's credentials, like the API key, come only from the environment.
    const Ayrshare::XApp xApp{qEnvironmentVariable("LUMEN_X_API_KEY"),
                              qEnvironmentVariable("LUMEN_X_API_SECRET")};
    auto posting = Ayrshare::post(connection(network, call), job, apiKey(), xApp);
    const QList<PostResult> results = co_await std::move(posting);
    QJsonArray lines;
    for (const PostResult &r : results)
        lines.append(QJsonObject{{u"channel"_s, r.channel}, {u"ok"_s, r.ok}, {u"detail"_s, r.detail}});
    co_return QJsonObject{{u"results"_s, lines}};
}

QCoro::Task<QJsonObject> upload(QNetworkAccessManager &network, Invocation call)
{
    auto uploading = Ayrshare::upload(connection(network, call), argument(call, 1, u"die Datei"_s), apiKey());
    const QString accessUrl = co_await std::move(uploading);
    co_return QJsonObject{{u"accessUrl"_s, accessUrl}};
}

QCoro::Task<QJsonObject> accounts(QNetworkAccessManager &network, Invocation call)
{
    auto asking = Ayrshare::connectedAccounts(connection(network, call), apiKey(), call.profileKey);
    const QStringList names = co_await std::move(asking);
    co_return QJsonObject{{u"accounts"_s, QJsonArray::fromStringList(names)}};
}

QJsonObject inspect(const Invocation &call)
{
    const QString file = argument(call, 1, u"die Datei"_s);
    const auto kind = MediaTypes::kindOf(file);
    if (!kind)
        throw PublishError(u"Dieses Format geht nicht. Bitte ein Video oder Bild nehmen."_s);
    MediaItem item;
    item.url = QUrl::fromLocalFile(file);
    item.kind = *kind;
    if (*kind == MediaItem::Kind::video) {
        const MediaProcessor::VideoInfo info = MediaProcessor::inspectVideo(file);
        item.size = info.size;
        item.duration = info.duration;
        item.frameRate = info.frameRate;
        item.preview = info.preview;
    } else {
        const auto info = MediaProcessor::inspectImage(file);
        if (!info)
            throw PublishError(u"Das Bild konnte nicht gelesen werden."_s);
        item.size = info->size;
        item.preview = info->preview;
    }
    if (!call.preview.isEmpty() && !item.preview.isNull() && !item.preview.save(call.preview, "PNG"))
        throw FileError(u"Die Vorschau konnte nicht geschrieben werden."_s);
    return {{u"kind"_s, *kind == MediaItem::Kind::video ? u"video"_s : u"image"_s},
            {u"width"_s, item.size.width()},
            {u"height"_s, item.size.height()},
            {u"duration"_s, item.duration},
            {u"frameRate"_s, item.frameRate},
            {u"sizeText"_s, item.sizeText()}};
}

Ratio ratioOption(const Invocation &call)
{
    const auto ratio = fromRaw<Ratio>(call.ratio);
    if (!ratio)
        throw UsageError(u"Bitte --ratio mit 9:16, 4:5, 1:1 oder 16:9 angeben."_s);
    return *ratio;
}

QPointF focusOption(const Invocation &call);

// The subject of a video, tracked over its whole length; a video that cannot be read is an error.
SubjectTrack trackOf(const QString &file)
{
    std::optional<SubjectTrack> track = SubjectTrack::analyse(file, 0, 0);
    if (!track)
        throw PublishError(u"Das Video ließ sich nicht lesen."_s);
    return *track;
}

// The focus point that keeps the subject of a picture or video in the crop window of a format; with
// --follow the path of a video's crop window over its time.
QJsonObject focus(const Invocation &call)
{
    const QString file = argument(call, 1, u"die Datei"_s);
    const auto kind = MediaTypes::kindOf(file);
    if (!kind)
        throw PublishError(u"Dieses Format geht nicht. Bitte ein Video oder Bild nehmen."_s);
    if (!QFileInfo::exists(file))
        throw FileError(u"Die Datei gibt es nicht: "_s + file);
    const Ratio ratio = ratioOption(call);
    if (call.follow) {
        if (*kind != MediaItem::Kind::video)
            throw UsageError(u"--follow geht nur bei Videos."_s);
        const SubjectTrack track = trackOf(file);
        if (!CameraPath::canMove(track.picture, ratio))
            return {{u"path"_s, QJsonArray()}, {u"sentence"_s, CameraPath::nothingToFollow()}};
        return {{u"path"_s, CameraPath::follow(track, ratio, focusOption(call)).toJson()}};
    }
    const FocusFinder::Result found = *kind == MediaItem::Kind::video
                                          ? FocusFinder::forTrack(trackOf(file), ratio)
                                          : FocusFinder::forPicture(file, ratio);
    const QString what = found.found == FocusFinder::Result::Found::face      ? u"face"_s
                         : found.found == FocusFinder::Result::Found::salient ? u"salient"_s
                                                                              : u"none"_s;
    return {{u"focus"_s, QJsonObject{{u"x"_s, found.focus.x()}, {u"y"_s, found.focus.y()}}},
            {u"found"_s, what},
            {u"sentence"_s, found.sentence()}};
}

QPointF focusOption(const Invocation &call)
{
    if (call.focus.isEmpty())
        return {0.5, 0.5};
    const QStringList parts = call.focus.split(u',');
    bool okX = false;
    bool okY = false;
    const double x = parts.value(0).toDouble(&okX);
    const double y = parts.value(1).toDouble(&okY);
    if (parts.size() != 2 || !okX || !okY)
        throw UsageError(u"Bitte --focus als X,Y angeben, zum Beispiel 0.5,0.5."_s);
    return {x, y};
}

QJsonObject exportImage(const Invocation &call)
{
    const QString file = argument(call, 1, u"die Datei"_s);
    const QString path = MediaProcessor::exportImage(file, ratioOption(call), focusOption(call), call.outDir);
    return {{u"path"_s, path}};
}

double percentOption(const QString &text, double fallback)
{
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value < 0)
        throw UsageError(u"Lautstärken bitte als Prozent angeben, zum Beispiel 80."_s);
    return value / 100.0;
}

QJsonObject exportVideo(const Invocation &call)
{
    const QString file = argument(call, 1, u"die Datei"_s);
    const auto music = fromRaw<MusicMode>(call.music.isEmpty() ? u"original"_s : call.music);
    if (!music)
        throw UsageError(u"Bitte --music mit original, own oder none angeben."_s);
    const std::optional<QString> musicFile =
        call.musicFile.isEmpty() ? std::nullopt : std::optional(call.musicFile);
    const Ratio ratio = ratioOption(call);
    const std::optional<TrimRequest> asked = trimOption(call.trim);
    const std::optional<TrimRange> trim = asked ? trimWithin(asked, MediaProcessor::inspectVideo(file).duration)
                                                : std::nullopt;
    const FocusPath followed = call.follow ? CameraPath::follow(trackOf(file), ratio, focusOption(call)) : FocusPath();
    const QString path = MediaProcessor::exportVideo(
        file, ratio, focusOption(call), *music, musicFile, percentOption(call.musicVolume, 0.8),
        percentOption(call.originalVolume, 0.2), {}, call.outDir, trim, followed);
    return {{u"path"_s, path}};
}

QJsonObject parseTemplate(const Invocation &call)
{
    QFile file(argument(call, 1, u"die Vorlage"_s));
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(file.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        throw PublishError(u"Die Datei konnte nicht gelesen werden. Bitte als UTF-8-Text speichern."_s);
    const ProfileImport::Result result = ProfileImport::parse(text);
    QJsonArray profiles;
    for (const Profile &p : result.profiles)
        profiles.append(p.toJson());
    return {{u"profiles"_s, profiles}, {u"skippedSecrets"_s, result.skippedSecrets}};
}

// The history's entries, newest first, one JSON object per line, read beside a running window.
void history(const Invocation &call)
{
    HistoryQuery query;
    query.customerName = call.customer;
    query.limit = 100;
    if (!call.limit.isEmpty()) {
        bool ok = false;
        query.limit = call.limit.toInt(&ok);
        if (!ok || query.limit < 0)
            throw UsageError(u"--limit braucht eine Zahl ab 0."_s);
    }
    const std::unique_ptr<HistoryStore> store = historyToRead();
    if (!store->isOpen())
        throw UsageError(u"Der Verlauf ist nicht lesbar: "_s + store->path());
    for (const HistoryEntry &entry : store->entries(query))
        std::fputs(QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
}

// The calendar's posts of a span as JSON lines; a service that could not be asked leaves the local
// posts and says so on stderr, which is no failure.
QCoro::Task<> calendar(QNetworkAccessManager &network, Invocation call)
{
    if (call.from.isEmpty() || call.to.isEmpty())
        throw UsageError(u"Bitte --from und --to angeben, zum Beispiel --from 2026-12-01 --to 2027-01-01."_s);
    CalendarCall span{dayOption(call.from, u"--from"_s), dayOption(call.to, u"--to"_s), call.customer,
                      QUrl(call.apiRoot)};
    auto printing = printCalendar(network, span);
    const QString note = co_await std::move(printing);
    if (!note.isEmpty())
        std::fputs(QString(note + u'\n').toUtf8().constData(), stderr);
}

QCoro::Task<QJsonObject> reschedule(QNetworkAccessManager &network, Invocation call)
{
    const QString id = argument(call, 1, u"die ID des Eintrags oder des Beitrags"_s);
    if (call.to.isEmpty())
        throw UsageError(u"Bitte --to mit der neuen Zeit angeben."_s);
    const QDateTime when = timeOption(call.to, u"--to"_s);
    auto moving = movePost(network, id, when, QUrl(call.apiRoot));
    const QJsonObject output = co_await std::move(moving);
    co_return output;
}

QCoro::Task<> runCommand(QNetworkAccessManager *network, QStringList arguments, int *exitCode)
{
    QString failure;
    try {
        const Invocation call = parse(arguments);
        const QString command = call.positional.value(0);
        std::optional<QJsonObject> output;
        if (command == "post"_L1) {
            auto task = post(*network, call);
            output = co_await std::move(task);
        } else if (command == "upload"_L1) {
            auto task = upload(*network, call);
            output = co_await std::move(task);
        } else if (command == "accounts"_L1) {
            auto task = accounts(*network, call);
            output = co_await std::move(task);
        } else if (command == "inspect"_L1) {
            output = inspect(call);
        } else if (command == "export-image"_L1) {
            output = exportImage(call);
        } else if (command == "export-video"_L1) {
            output = exportVideo(call);
        } else if (command == "parse-template"_L1) {
            output = parseTemplate(call);
        } else if (command == "history"_L1) {
            history(call);
        } else if (command == "calendar"_L1) {
            auto task = calendar(*network, call);
            co_await std::move(task);
        } else if (command == "move"_L1) {
            auto task = reschedule(*network, call);
            output = co_await std::move(task);
        } else if (command == "customers"_L1) {
            printCustomers();
        } else if (command == "team"_L1) {
            if (call.positional.value(1) != u"push-customers"_s)
                throw UsageError(u"Möglich: lumen-tool team push-customers."_s);
            output = pushCustomers();
        } else if (command == "resend"_L1) {
            auto task = resendEntry(*network, argument(call, 1, u"die Eintragsnummer"_s), connection(*network, call).apiRoot);
            output = co_await std::move(task);
        } else if (command == "focus"_L1) {
            output = focus(call);
        } else if (command == "check"_L1) {
            bool blocked = false;
            output = checkJob(JobFile::read(argument(call, 1, u"die Auftragsdatei"_s)), call.file, blocked);
            // Nothing blocks: 0; something does: 3, so scripts can tell a refused post from an error.
            if (blocked) {
                std::fputs(QJsonDocument(*output).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
                *exitCode = 3;
                QCoreApplication::quit();
                co_return;
            }
        } else {
            throw UsageError(
                u"Unbekannter Befehl. Möglich: inspect, export-image, export-video, parse-template, "
                u"post, upload, accounts, history, calendar, move, resend, customers, team, check, focus."_s);
        }
        if (output)
            std::fputs(QJsonDocument(*output).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
        *exitCode = 0;
    } catch (const PublishError &e) {
        failure = e.text();
    } catch (const TransportError &e) {
        failure = u"Keine Verbindung: "_s + e.description();
    } catch (const FileError &e) {
        failure = u"Datei nicht lesbar: "_s + e.description();
    } catch (const MediaError &e) {
        failure = e.description();
    } catch (const UsageError &e) {
        failure = e.text();
    } catch (const RunFailed &e) {
        // The results say which channel failed; the sentence says that something did.
        std::fputs(QJsonDocument(e.output()).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
        failure = e.text();
    }
    if (!failure.isEmpty()) {
        std::fputs(failure.append(u'\n').toUtf8().constData(), stderr);
        *exitCode = 1;
    }
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"lumen-tool"_s);
    QNetworkAccessManager network;
    int exitCode = 1;
    QTimer::singleShot(0, &app, [&] { runCommand(&network, QCoreApplication::arguments(), &exitCode); });
    app.exec();
    return exitCode;
}
