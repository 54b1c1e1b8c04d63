#pragma once

// The stand-in posting service on a thread of its own, so it answers while the bench's main thread is
// busy and its work is not counted as the window's. It is made, used and removed on that thread, where
// its server and sockets live.

#include "FakePostingService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace lumen::bench {

class ServiceOnThread
{
public:
    using Fake = test::FakePostingService;

    ServiceOnThread()
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_anchor,
            [this] {
                m_service = new Fake;
                m_service->recordLimit = 0;
                m_apiRoot = m_service->apiRoot();
            },
            Qt::BlockingQueuedConnection);
    }

    ~ServiceOnThread()
    {
        QMetaObject::invokeMethod(&m_anchor, [this] { delete m_service; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    ServiceOnThread(const ServiceOnThread &) = delete;
    ServiceOnThread &operator=(const ServiceOnThread &) = delete;

    [[nodiscard]] QUrl apiRoot() const { return m_apiRoot; }

    // The answers to one post with a medium: the upload address, the upload, the post.
    void expectOnePost()
    {
        using namespace Qt::StringLiterals;
        QMetaObject::invokeMethod(
            &m_anchor,
            [this] {
                m_service->enqueue(Fake::Reply::json(
                    200,
                    QJsonDocument(QJsonObject{{u"uploadUrl"_s, m_service->url(u"/bucket/clip"_s).toString()},
                                              {u"accessUrl"_s, u"https://cdn.example/clip.mp4"_s}})
                        .toJson()));
                m_service->enqueue(Fake::Reply::text(200, ""));
                m_service->enqueue(Fake::Reply::json(200, R"({"status": "success", "postIds": []})"));
            },
            Qt::BlockingQueuedConnection);
    }

    // The answers to one post of several media: each upload address and upload as they come (several
    // go side by side), then the post.
    void expectCarousel()
    {
        QMetaObject::invokeMethod(
            &m_anchor,
            [this] {
                m_service->routeUploads();
                m_service->enqueue(Fake::Reply::json(200, R"({"status": "success", "postIds": []})"));
            },
            Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_anchor;
    Fake *m_service = nullptr;
    QUrl m_apiRoot;
};

} // namespace lumen::bench
