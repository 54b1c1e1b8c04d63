// A whole publishing session in the real window, worked the way a user works it: a phone video dropped
// on the stage, the crop dragged, channels, type, caption and music chosen by clicks and typing, the
// post confirmed, and the service, the exported file, the progress and the results checked afterwards.
#include "Fixtures.h"
#include "TestEnvironment.h"
#include "WindowFixture.h"

#include "publishing/HandOff.h"
#include "ui/composer/CaptionSection.h"
#include "ui/composer/CaseIndex.h"
#include "ui/composer/ChannelSection.h"
#include "ui/composer/CropStage.h"
#include "ui/composer/FormatSection.h"
#include "ui/composer/MusicSection.h"
#include "ui/composer/TypeSection.h"
#include "ui/controls/Chip.h"
#include "ui/controls/ControlsAccessibility.h"
#include "ui/controls/LumenCard.h"
#include "ui/controls/Seg.h"
#include "ui/motion/ParticleButton.h"
#include "ui/publish/ActionRow.h"
#include "ui/publish/ConfirmSheet.h"
#include "ui/publish/LinkButton.h"
#include "ui/publish/ResultsSheet.h"
#include "ui/sheets/SheetHost.h"
#include "ui/theme/Theme.h"
#include "ui/window/MainView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <cmath>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

namespace {

const QString phoneVideo = u"video/phone_android12_h264_4k60_rot90_0.3s.mp4"_s;
const QString accessUrl = u"https://cdn.example/clip.mp4"_s;
// Typed key by key: umlauts and a hashtag, the usual content of a caption.
const QString typedCaption = u"Grüße vom Sommerfest #fest"_s;

template<typename T> T *sectionOf(const test::WindowFixture &f)
{
    return f.window->mainView()->findChild<T *>();
}

// One progress value the store published, with the status line at that moment, which names the step.
struct ProgressEntry
{
    QString step;
    double value;
};

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void phoneVideoToThreeChannelsWithOwnMusic()
    {
        const QString video = test::realFile(phoneVideo);
        if (video.isEmpty())
            QSKIP("The real media files (/work/shared/testdata) are not there; this test needs the phone "
                  "video video/phone_android12_h264_4k60_rot90_0.3s.mp4.");
        // A steady 1 kHz tone, so its presence in the uploaded file proves the music was mixed in.
        const QString music = test::ffmpegFixture(u"endtoend-music-1khz.wav"_s,
                                                  {u"-f"_s, u"lavfi"_s, u"-i"_s,
                                                   u"sine=frequency=1000:sample_rate=48000:duration=2"_s,
                                                   u"-c:a"_s, u"pcm_s16le"_s});
        QVERIFY2(!music.isEmpty(), "the music fixture could not be made with ffmpeg");

        test::resetUserState();
        QList<ProgressEntry> progress; // before the store, so it outlives the store's last signal
        test::WindowFixture f(u"KEY"_s);
        f.service.recordLimit = 256 * 1024 * 1024; // the whole exported video, to probe it afterwards

        // --- 1. The window. It asks for the connected accounts twice: once shown, and once the application
        // becomes active with it. Both get the same answer, so the order they come back in is no matter.
        for (int i = 0; i < 2; ++i)
            f.service.enqueue(
                Fake::Reply::json(200, "{\"activeSocialAccounts\": [\"youtube\", \"threads\"]}"));
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        const auto requestLog = [&f] {
            QStringList lines;
            for (const Fake::Request &r : f.service.requests)
                lines.append(QString::fromLatin1(r.method) + u' ' + r.path);
            return u"requests: "_s + lines.join(u", "_s) + u"; status: "_s + f.store->status();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(f.connectionChecks() == 2 && !f.store->checkingConnections() &&
                                      f.store->connected().has_value(),
                                  qPrintable(requestLog()), 10000);
        QCOMPARE(*f.store->connected(), (QSet<QString>{u"youtube"_s, u"threads"_s}));
        const qsizetype requestsBefore = f.service.requests.size();

        // The run's script, as the service answers a video post: where to upload, the upload, the post.
        f.service.enqueue(Fake::Reply::json(
            200, QJsonDocument(QJsonObject{{u"uploadUrl"_s, f.service.url(u"/bucket/clip"_s).toString()},
                                           {u"accessUrl"_s, accessUrl}})
                     .toJson()));
        f.service.enqueue(Fake::Reply::text(200, ""));
        f.service.enqueue(Fake::Reply::json(
            200, "{\"status\": \"success\", \"postIds\": [{\"platform\": \"youtube\", \"postUrl\": "
                 "\"https://yt/1\"}]}"));

        auto *stage = sectionOf<CropStage>(f);
        auto *channels = sectionOf<ChannelSection>(f);
        auto *type = sectionOf<TypeSection>(f);
        auto *caption = sectionOf<CaptionSection>(f);
        auto *musicSection = sectionOf<MusicSection>(f);
        QVERIFY(stage && channels && type && caption && musicSection);

        // --- 2. The phone video dropped on the stage.
        {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(video)});
            const QPoint centre = stage->rect().center();
            QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(stage, &enter);
            QVERIFY2(enter.isAccepted(), "the stage refused the dragged file");
            QDropEvent drop(QPointF(centre), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            drop.setAccepted(false);
            QApplication::sendEvent(stage, &drop);
            QVERIFY2(drop.isAccepted(), "the stage did not take the dropped file");
        }
        QTRY_VERIFY2_WITH_TIMEOUT(f.store->media().has_value(), qPrintable(f.store->status()), 20000);
        QCOMPARE(f.store->media()->kind, MediaItem::Kind::video);
        QCOMPARE(f.store->media()->url, QUrl::fromLocalFile(video));
        // Recorded landscape, turned upright by its rotation.
        QCOMPARE(f.store->media()->size, QSizeF(2160, 3840));
        QTRY_VERIFY_WITH_TIMEOUT(stage->hasPicture(), 20000);

        // --- 3. The picture dragged in a 4:5 frame. The first customer posts reels, whose 9:16 frame
        // fits this 9:16 video exactly and leaves nothing to drag; so first a post in 4:5, by clicks.
        QCOMPARE(f.store->postType(), PostType::reel);
        QCOMPARE(f.store->ratio(), Ratio::portrait);
        auto *format = sectionOf<FormatSection>(f);
        QVERIFY(format);
        QTest::mouseClick(type->seg()->optionButton(caseIndex(PostType::post)), Qt::LeftButton);
        QCOMPARE(f.store->postType(), PostType::post);
        QTest::mouseClick(format->seg()->optionButton(caseIndex(Ratio::feed)), Qt::LeftButton);
        QCOMPARE(f.store->ratio(), Ratio::feed);
        // The frame animates into its new shape; the drag below is measured against the final one.
        QTRY_COMPARE(stage->frameRect().size(), CropStage::frameSize(QSizeF(stage->size()), Ratio::feed));
        const QRectF frame = stage->frameRect();
        const QPointF startFocus = f.store->focus();
        QCOMPARE(startFocus, QPointF(0.5, 0.5));
        const QSizeF shown =
            CropStage::pictureRect(frame.size(), QSizeF(f.store->media()->preview.size()), startFocus).size();
        const QSizeF excess(std::max<qreal>(0, shown.width() - frame.width()),
                            std::max<qreal>(0, shown.height() - frame.height()));
        QVERIFY2(
            excess.width() == 0 && excess.height() > 30,
            qPrintable(u"a 9:16 picture in a 4:5 frame spares only height, not %1 × %2"_s.arg(excess.width())
                           .arg(excess.height())));
        const QPoint from = frame.center().toPoint();
        QTest::mousePress(stage, Qt::LeftButton, {}, from);
        QTest::mouseMove(stage, from + QPoint(0, 6));
        QCOMPARE(f.store->focus(), startFocus); // under the threshold, not yet a drag
        QTest::mouseMove(stage, from + QPoint(3, 20));
        QTest::mouseMove(stage, from + QPoint(5, 30));
        QTest::mouseRelease(stage, Qt::LeftButton, {}, from + QPoint(5, 30));
        // Pulling the picture down shows more of its top: y falls by the share of the spare height,
        // x stays centred because nothing spares across.
        const QPointF dragged = f.store->focus();
        QCOMPARE(dragged, CropStage::dragFocus(startFocus, QPointF(5, 30), excess));
        QCOMPARE(dragged.x(), 0.5);
        QVERIFY2(std::abs(dragged.y() - (0.5 - 30 / excess.height())) < 1e-9,
                 qPrintable(u"focus y %1"_s.arg(dragged.y())));

        // --- 4. Instagram, TikTok and WhatsApp, by clicks on the chips; then, as the notes ask, YouTube
        // and Threads instead of the first two.
        const auto chipOf = [&](Channel channel) -> Chip * {
            for (Chip *chip : channels->chips()) {
                if (chip->title() == displayName(channel))
                    return chip;
            }
            return nullptr;
        };
        const QList<Chip *> chips = channels->chips();
        for (Chip *chip : chips) {
            if (chip->isOn())
                QTest::mouseClick(chip, Qt::LeftButton);
        }
        // A channel the post type cannot reach (Indeed outside job ads) has no chip, yet may stay chosen
        // from the customer; those are cleared in the store, as no click can reach them.
        for (Channel channel : f.store->channels()) {
            QVERIFY2(!f.store->visibleChannels().contains(channel),
                     qPrintable(displayName(channel) + u" is still chosen after clicking its lit chip"_s));
        }
        f.store->setChannels({});
        for (Chip *chip : chips)
            QVERIFY2(!chip->isOn(), qPrintable(chip->title()));
        for (Channel channel : {Channel::instagram, Channel::tiktok, Channel::whatsapp}) {
            Chip *chip = chipOf(channel);
            QVERIFY2(chip, qPrintable(u"no chip for "_s + displayName(channel)));
            QTest::mouseClick(chip, Qt::LeftButton);
            QVERIFY(chip->isOn());
        }
        QCOMPARE(f.store->channels(), (ChannelSet{Channel::instagram, Channel::tiktok, Channel::whatsapp}));

        // Back to a reel, by its option in the type control; a reel is always 9:16.
        const int reelIndex = caseIndex(PostType::reel);
        QCOMPARE(type->seg()->options().at(reelIndex), displayName(PostType::reel));
        QTest::mouseClick(type->seg()->optionButton(reelIndex), Qt::LeftButton);
        QCOMPARE(f.store->postType(), PostType::reel);
        QCOMPARE(type->seg()->selectedIndex(), reelIndex);
        QCOMPARE(f.store->ratio(), Ratio::portrait);
        QCOMPARE(f.store->targets(),
                 (QList<Channel>{Channel::instagram, Channel::tiktok, Channel::whatsapp}));
        // A 0.3-second reel is too short for Instagram and TikTok (3 s at least): the notes say so
        // before anything is exported. YouTube Shorts and Threads take it.
        for (const QString &note : {u"Video ist für Instagram-Reel zu kurz (mindestens 3 s)."_s,
                                    u"Video ist für TikTok zu kurz (mindestens 3 s)."_s})
            QVERIFY2(f.store->notes().contains(note), qPrintable(f.store->notes().join(u" | "_s)));
        for (Channel channel : {Channel::instagram, Channel::tiktok, Channel::youtube, Channel::threads}) {
            Chip *chip = chipOf(channel);
            QVERIFY2(chip, qPrintable(u"no chip for "_s + displayName(channel)));
            QTest::mouseClick(chip, Qt::LeftButton);
        }
        QCOMPARE(f.store->targets(), (QList<Channel>{Channel::youtube, Channel::threads, Channel::whatsapp}));

        QPlainTextEdit *editor = caption->editor();
        QTest::mouseClick(editor->viewport(), Qt::LeftButton);
        // The customer's saved caption is there already; selected and typed over.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        for (QChar c : typedCaption) {
            // Qt Test maps only ASCII characters to keys; an umlaut is sent as its key with its text.
            if (c.unicode() < 0x80)
                QTest::keyClick(editor, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key(c.toUpper().unicode()), QString(c), {});
        }
        QCOMPARE(editor->toPlainText(), typedCaption);
        QCOMPARE(f.store->caption(), typedCaption);

        // Own music, and the file from the panel.
        const int ownIndex = caseIndex(MusicMode::own);
        QTest::mouseClick(musicSection->seg()->optionButton(ownIndex), Qt::LeftButton);
        QCOMPARE(f.store->music(), MusicMode::own);
        QVERIFY(musicSection->fileButton()->isVisibleTo(f.window.get()));
        f.desktop.choice = music;
        QTest::mouseClick(musicSection->fileButton(), Qt::LeftButton);
        QTRY_VERIFY(f.store->musicURL() == QUrl::fromLocalFile(music));
        QCOMPARE(f.desktop.openPanels.size(), 1);
        QCOMPARE(musicSection->fileButton()->text(), u"endtoend-music-1khz.wav"_s);
        QVERIFY2(f.store->notes().isEmpty(), qPrintable(f.store->notes().join(u" | "_s)));

        // --- 5. Publish, confirm, and wait for the run to end.
        connect(f.store.get(), &PublishStore::publishProgressChanged, this, [&] {
            if (f.store->publishProgress())
                progress.append({f.store->status(), *f.store->publishProgress()});
        });
        QTest::mouseClick(f.window->mainView()->actionRow()->postButton(), Qt::LeftButton);
        QVERIFY2(f.store->showConfirm(), qPrintable(u"no confirmation; status: "_s + f.store->status()));
        QTRY_VERIFY(qobject_cast<ConfirmSheet *>(f.window->sheets()->current()));
        auto *confirm = qobject_cast<ConfirmSheet *>(f.window->sheets()->current());
        QVERIFY2(ConfirmSheet::targetsText(*f.store).contains(u"YouTube (Short)"_s),
                 qPrintable(ConfirmSheet::targetsText(*f.store)));
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        QVERIFY(!f.store->showConfirm());
        QTRY_VERIFY2_WITH_TIMEOUT(f.store->showResults() && !f.store->busy(), qPrintable(f.store->status()),
                                  60000);
        QCOMPARE(f.store->status(), u"Gepostet."_s);
        QCOMPARE(f.store->publishProgress(), std::nullopt);

        // --- 6a. The service saw: where to upload, the upload, the post, and nothing else.
        const QList<Fake::Request> run = f.service.requests.mid(requestsBefore);
        QCOMPARE(run.size(), 3);
        QCOMPARE(run[0].path, u"/api/media/uploadUrl"_s);
        QCOMPARE(run[1].method, QByteArray("PUT"));
        QCOMPARE(run[1].path, u"/bucket/clip"_s);
        QCOMPARE(run[2].method, QByteArray("POST"));
        QCOMPARE(run[2].path, u"/api/post"_s);
        const QJsonObject job = run[2].json();
        QCOMPARE(job[u"platforms"_s].toArray(), (QJsonArray{u"youtube"_s, u"threads"_s}));
        QCOMPARE(job[u"post"_s].toString(), typedCaption);
        QCOMPARE(job[u"mediaUrls"_s].toArray(), QJsonArray{accessUrl});
        QCOMPARE(job[u"isVideo"_s].toBool(), true);
        QCOMPARE(job[u"youTubeOptions"_s].toObject()[u"shorts"_s].toBool(), true);
        QVERIFY(!job.contains(u"scheduleDate"_s));

        // --- 6b. The uploaded file: upright 1080 × 1920 H.264 with the music in its sound.
        QCOMPARE(run[1].body.size(), run[1].bodySize);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString uploaded = folder.filePath(u"uploaded.mp4"_s);
        {
            QFile out(uploaded);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(run[1].body), qint64(run[1].body.size()));
        }
        const QJsonObject probe = test::ffprobe(uploaded);
        const QJsonArray streams = probe[u"streams"_s].toArray();
        QVERIFY2(!streams.isEmpty(), "ffprobe found no streams in the uploaded file");
        QJsonObject picture;
        int audioStreams = 0;
        for (const QJsonValue &s : streams) {
            const QJsonObject stream = s.toObject();
            if (stream[u"codec_type"_s].toString() == u"video"_s)
                picture = stream;
            else if (stream[u"codec_type"_s].toString() == u"audio"_s)
                ++audioStreams;
        }
        QCOMPARE(picture[u"codec_name"_s].toString(), u"h264"_s);
        QCOMPARE(picture[u"width"_s].toInt(), 1080);
        QCOMPARE(picture[u"height"_s].toInt(), 1920);
        QCOMPARE(audioStreams, 1);
        const std::vector<float> mixed = test::monoSamples(uploaded);
        const std::vector<float> original = test::monoSamples(video);
        const std::vector<float> tune = test::monoSamples(music);
        QVERIFY(mixed.size() > 0.25 * 48000);
        // Before the fade-out (the last quarter), the tone is clearly there, and it was not in the original.
        const double musicLevel = test::toneAmplitude(tune, 1000, 0.02, 0.2);
        const double inUpload = test::toneAmplitude(mixed, 1000, 0.02, 0.2);
        const double inOriginal = test::toneAmplitude(original, 1000, 0.02, 0.2);
        QVERIFY2(
            inUpload > 0.25 * (f.store->musicVolume() / 100.0) * musicLevel && inUpload > 4 * inOriginal,
            qPrintable(u"1 kHz: %1 in the upload, %2 in the original, %3 in the music file"_s.arg(inUpload)
                           .arg(inOriginal)
                           .arg(musicLevel)));

        // --- 6c. Progress: the export, then the upload, each from 0 and never backwards. The export reports
        // the start time of each encoded frame over the length, so it ends one frame short of 1 (0.96
        // here); the upload ends with every byte sent, at exactly 1.
        QStringList steps;
        for (const ProgressEntry &entry : progress) {
            if (steps.isEmpty() || steps.last() != entry.step)
                steps.append(entry.step);
        }
        QString seen;
        for (const ProgressEntry &entry : progress)
            seen += entry.step + u' ' + QString::number(entry.value, 'f', 3) + u"; "_s;
        QVERIFY2(steps == (QStringList{u"Video wird zugeschnitten …"_s, u"Wird hochgeladen …"_s}),
                 qPrintable(seen));
        for (const QString &step : steps) {
            QList<double> values;
            for (const ProgressEntry &entry : progress) {
                if (entry.step == step)
                    values.append(entry.value);
            }
            QVERIFY2(values.size() >= 2 && values.first() == 0.0, qPrintable(seen));
            QVERIFY2(std::is_sorted(values.cbegin(), values.cend()), qPrintable(seen));
            QVERIFY2(values.last() >= 0.8 && values.last() <= 1.0, qPrintable(seen));
        }
        QCOMPARE(progress.last().value, 1.0);

        // --- 6d. The results sheet: one row per channel, with the service's words or a link.
        QTRY_VERIFY(qobject_cast<ResultsSheet *>(f.window->sheets()->current()));
        auto *results = qobject_cast<ResultsSheet *>(f.window->sheets()->current());
        QCOMPARE(results->title(), u"Alles gepostet"_s);
        QStringList lines;
        for (const PostResult &r : f.store->lastResults())
            lines.append(r.channel + (r.ok ? u" ok "_s : u" fail "_s) + r.detail);
        const QString whatsAppDetail = WhatsApp::resultDetail(true);
        QCOMPARE(lines, (QStringList{u"YouTube ok https://yt/1"_s, u"Threads ok Gepostet"_s,
                                     u"WhatsApp ok "_s + whatsAppDetail}));
        QStringList shownLabels;
        for (QLabel *label : results->card()->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                shownLabels.append(label->text());
        }
        for (const QString &expected :
             {u"YouTube"_s, u"Threads"_s, u"WhatsApp"_s, u"Gepostet"_s, whatsAppDetail})
            QVERIFY2(shownLabels.count(expected) == 1,
                     qPrintable(expected + u" in: "_s + shownLabels.join(u" | "_s)));
        const QList<LinkButton *> links = results->card()->findChildren<LinkButton *>();
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first()->toolTip(), u"https://yt/1"_s);

        // --- 6e. WhatsApp, without an app for its links: the web page with the caption, and the
        // exported file shown in the file manager to drag into the chat.
        QCOMPARE(f.desktop.opened.size(), 1);
        const QUrl opened = f.desktop.opened.first();
        QVERIFY2(opened.toString().startsWith(f.store->services().addresses.whatsAppWeb.toString()),
                 qPrintable(opened.toString()));
        QCOMPARE(QUrlQuery(opened).queryItemValue(u"text"_s, QUrl::FullyDecoded), typedCaption);
        QCOMPARE(f.desktop.revealed.size(), 1);
        QVERIFY2(f.desktop.revealed.first().endsWith(u".mp4"_s), qPrintable(f.desktop.revealed.first()));
        QFile exported(f.desktop.revealed.first());
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QVERIFY2(exported.readAll() == run[1].body, "the revealed file differs from the uploaded one");
        QCOMPARE(f.desktop.sounds, QStringList{u"Hero"_s});
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    controls::installAccessibility();
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_endtoend.moc"
