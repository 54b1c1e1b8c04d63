#pragma once

#include "model/Channel.h"
#include "model/Composition.h"
#include "model/MusicMode.h"
#include "model/PostType.h"
#include "model/Ratio.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace lumen {

// What became of one channel of a recorded post.
struct HistoryOutcome
{
    QString channel; // the channel's raw value ("instagram"), or its name when it has none
    bool ok = false;
    QString link;   // the published post's address, when the network gave one
    QString postId; // the network's id of the post
    QString error;  // the service's or the program's words when it failed

    friend bool operator==(const HistoryOutcome &, const HistoryOutcome &) = default;
};

// One medium of a recorded post: how it was composed, the file's size then, its export and the
// address the service serves the upload from.
struct HistoryMedium
{
    MediaItem medium;
    qint64 size = 0;
    QString exportPath; // in the exports folder; empty until exported
    QString accessUrl;  // empty until uploaded

    [[nodiscard]] QString name() const;
    // The medium's JSON entry with "size", "export" and "accessUrl": the history's `media` column and
    // the developer tool's lines share it. Nothing for an entry without a file.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<HistoryMedium> fromJson(const QJsonObject &object);

    friend bool operator==(const HistoryMedium &, const HistoryMedium &) = default;
};

// One posting request of a run. A run whose networks get different words sends one request per
// group of networks with the same words, each under its own key; every one is recorded before the
// first goes out, and its state moves on, durably, as it is sent and answered, so a run ended on the
// way shows which requests may have arrived.
struct HistoryRequest
{
    // waiting: not sent yet; sent: out, no answer yet (it may have arrived); answered: the service
    // answered it, its outcomes are in.
    enum class State { waiting, sent, answered };

    QList<Channel> channels;
    QString idempotencyKey;
    State state = State::waiting;
    QString servicePostId{};
    QList<HistoryOutcome> outcomes{}; // once answered

    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<HistoryRequest> fromJson(const QJsonObject &object);

    friend bool operator==(const HistoryRequest &, const HistoryRequest &) = default;
};

// One publish run, retry or draft as the history keeps it: the post as it was sent (or composed),
// what went along with it, and per channel what became of it.
struct HistoryEntry
{
    enum class Kind { run, retry, draft };
    // sending: written before the posting request went out and not completed yet; an entry found in
    // that state when the program starts was interrupted (crash, power cut, killed process).
    // deleted: a planned post taken back at the service.
    enum class State { sending, done, interrupted, draft, deleted };

    QUuid id = QUuid::createUuid();
    QDateTime created; // UTC
    Kind kind = Kind::run;
    State state = State::sending;
    std::optional<QUuid> customerId;
    QString customerName; // as it was at the time
    QString caption;
    QList<Channel> channels;
    PostType postType = PostType::post;
    Ratio ratio = Ratio::portrait;
    QString location;
    QString youtubeTitle;
    MusicMode music = MusicMode::original;
    QString musicFile;
    double musicVolume = 80;
    double originalVolume = 20;
    std::optional<QDateTime> schedule; // UTC; absent: at once
    // Every medium in the post's order. The five fields after it are its first medium's, as the
    // history kept them before a post had several (and still writes them, so an older version
    // reads the first).
    QList<HistoryMedium> media;
    QString mediaSource;               // the picked file
    qint64 mediaSize = 0;
    bool isVideo = false;
    QString exportPath;    // the export in the exports folder
    QString accessUrl;     // the uploaded medium's address at the service
    QString idempotencyKey;
    // The service channels the posting request named; empty in entries kept before it was recorded,
    // where every service channel of `channels` went out. Channels refused before the request (a file
    // too big for one network) and hand-offs are not among them.
    QList<Channel> requestChannels;
    // Which customer profile the request was sent for, as a keyed hash of its profile key (see
    // profileProof()), never the key itself; empty in entries kept before it was recorded.
    QString profileProof;
    // Every posting request of the run, in the order they go out; empty in entries kept before a run
    // could send several (and in drafts), where `idempotencyKey` and `requestChannels` are its one.
    QList<HistoryRequest> requests;
    // The words beyond the caption (Composition::wordsToJson): each network's text, the first
    // comment and the options; empty for a post of one text.
    QJsonObject words;
    QString servicePostId; // the service's id of the whole post (of its first request)
    // The service's last answer about the post after the run, in words for people ("Gelöscht.", or
    // why taking it back was refused), and when it came.
    QString serviceAnswer;
    std::optional<QDateTime> serviceAnswered; // UTC
    // Who sent or kept it: the manager's name ("Mein Name"), filled in by the history when empty.
    QString member;
    QList<HistoryOutcome> outcomes;

    [[nodiscard]] QString mediaName() const;
    // The post as it was composed, its media with their focus, trim and following.
    [[nodiscard]] Composition content() const;
    // Takes the post's text, options, time and media (each file's size as it is on disk now).
    void setContent(const Composition &post);
    // The media as recorded: the list, or for an entry kept before there was one, its single medium.
    [[nodiscard]] QList<HistoryMedium> recordedMedia() const;
    // Sets the media and the first medium's fields from them.
    void setMedia(QList<HistoryMedium> list);
    // The keyed hash that stands for `profileKey` in this entry (keyed by the entry's id): the same
    // key gives the same proof, and the proof gives nothing of the key away. The empty key (the
    // account's own profile) has a proof of its own.
    [[nodiscard]] QString profileProofFor(const QString &profileKey) const;
    // The service channels a re-send of this entry posts to: the request's channels.
    [[nodiscard]] QList<Channel> sentChannels() const;
    // The requests as recorded, or for an entry kept before there were several, its one request.
    [[nodiscard]] QList<HistoryRequest> recordedRequests() const;
    // The state's words for people: "Wird gesendet …", "gesendet", "Unterbrochen – …", "Entwurf".
    [[nodiscard]] QString stateText() const;
    // The line format of `lumen-tool history`.
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const HistoryEntry &, const HistoryEntry &) = default;
};

[[nodiscard]] QString rawValue(HistoryEntry::Kind kind);
[[nodiscard]] QString rawValue(HistoryEntry::State state);

} // namespace lumen
