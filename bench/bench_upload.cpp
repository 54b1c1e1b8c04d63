// Uploads a large file to a local stand-in of the posting service through the real client and reports
// the throughput and how much the process's peak memory grew. The client must stream the file from
// disk: the target is a growth of less than 64 MB for a 1 GB file.
//
//   bench_upload [SIZE_IN_MB]      (default 1024)
#include "FakePostingService.h"

#include "publishing/Ayrshare.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in kilobytes on Linux
}

QCoro::Task<> measure(QNetworkAccessManager *network, Fake *service, QString path, qint64 bytes,
                      int *exitCode)
{
    const double idlePeak = peakMegabytes();
    QElapsedTimer timer;
    timer.start();
    try {
        auto uploading =
            Ayrshare::upload({network, service->apiRoot(), Ayrshare::Timeouts{}}, path, u"KEY"_s);
        const QString accessUrl = co_await std::move(uploading);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const double growth = peakMegabytes() - idlePeak;
        const qint64 received = service->requests.last().bodySize;
        std::printf("uploaded %lld MB (server received %lld bytes) in %.2f s: %.0f MB/s\n",
                    static_cast<long long>(bytes >> 20), static_cast<long long>(received), seconds,
                    double(bytes >> 20) / seconds);
        std::printf("peak memory: idle %.1f MB, after upload %.1f MB, growth %.1f MB (target < 64 MB)\n",
                    idlePeak, idlePeak + growth, growth);
        *exitCode = received == bytes && !accessUrl.isEmpty() ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "upload failed: %s\n", e.what());
    }
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    const qint64 bytes = megabytes << 20;

    QTemporaryDir dir;
    const QString path = dir.filePath(u"big clip.mp4"_s);
    {
        // A sparse file: the disk is not what is measured here.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes))
            return 1;
    }

    Fake service;
    service.recordLimit = 0; // count the bytes, keep none
    service.enqueue(
        Fake::Reply::json(200, QJsonDocument(QJsonObject{{u"uploadUrl"_s, service.url(u"/put"_s).toString()},
                                                         {u"accessUrl"_s, u"https://cdn/big.mp4"_s}})
                                   .toJson()));
    service.enqueue(Fake::Reply::text(200, ""));

    QNetworkAccessManager network;
    int exitCode = 1;
    QTimer::singleShot(0, &app, [&] { measure(&network, &service, path, bytes, &exitCode); });
    app.exec();
    return exitCode;
}
