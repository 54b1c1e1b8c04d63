#pragma once

#include "model/PostResult.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <exception>

class QNetworkAccessManager;

namespace lumen::tool {

struct JobFile;

struct ComposedPostOptions
{
    QUrl apiRoot;
    QString customer;   // the customer's name; empty: the window's current customer
    QString profileKey; // empty: the job's "profileKey", else the customer's
};

// A run that did not post everything: what it printed, and the store's sentence that says so.
class RunFailed : public std::exception
{
public:
    RunFailed(QJsonObject output, QString text)
        : m_output(std::move(output))
        , m_text(std::move(text))
    {}
    [[nodiscard]] const QJsonObject &output() const { return m_output; }
    [[nodiscard]] const QString &text() const { return m_text; }

private:
    QJsonObject m_output;
    QString m_text;
};

// The results as the tool prints them: [{"channel", "ok", "detail", "link", "unclear"}, …].
[[nodiscard]] QJsonArray resultLines(const QList<PostResult> &results);

// Posts a job with "media" as the window does: a store without a window composes the post (each
// channel's words, the first comment, the options, its media read with their focus, trim, following
// and description), refuses what the window's notes would hold back, then
// exports, uploads and posts it and records the run in the history the window reads. Hand-offs
// (WhatsApp, Indeed) are left out: no browser opens from a script.
// Returns {"results": [{"channel", "ok", "detail", "link"}], "entry": the history entry's id, "status"};
// throws RunFailed when not everything was posted, a UsageError or PublishError when it never started.
[[nodiscard]] QCoro::Task<QJsonObject> postComposed(QNetworkAccessManager &network, JobFile job,
                                                    ComposedPostOptions options);

} // namespace lumen::tool
