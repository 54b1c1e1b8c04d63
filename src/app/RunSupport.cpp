/*
 * Turns the exception that ended a sending attempt into the words the user reads, a verdict on
 * whether the post may have gone out, and result rows for the channels. endingOf makes the verdict
 * and passes what it has no case for to serviceFailure, which leaves everything but a PublishError
 * to describe. The exception travels between these three as an exception_ptr, which must not be
 * null because each of them rethrows it to learn its type.
 */
#include "RunSupport.h"

#include "publishing/TransportError.h"
#include "media/MediaError.h"
#include "model/FileError.h"
#include "model/PublishError.h"
#include "model/Secrets.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace lumen::sending {

QString describe(const std::exception_ptr &failure)
{
    // Handlers are tried in order, so std::exception and the catch-all stay last; further up they
    // would swallow the types with better words of their own.
    try {
        std::rethrow_exception(failure);
    } catch (const PublishError &e) {
        return e.text();
    } catch (const MediaError &e) {
        return e.description();
    } catch (const FileError &e) {
        return e.description();
    } catch (const TransportError &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unbekannter Fehler"_s;
    }
}

QString serviceFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const PublishError &e) {
        return e.text();
    } catch (...) {
        return u"Keine Verbindung: "_s + describe(std::current_exception());
    }
}

Ayrshare::XApp storedXApp()
{
    return {Secrets::xApiKey(), Secrets::xApiSecret()};
}

QString freshIdempotencyKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QList<PostResult> unclearResults(const QList<Channel> &channels)
{
    QList<PostResult> results;
    for (Channel c : channels) {
        PostResult r{QUuid::createUuid(), displayName(c), false, PostResult::unclearText.toString()};
        r.unclear = true;
        results.append(r);
    }
    return results;
}

QList<PostResult> failedResults(const QList<Channel> &channels, const QString &why)
{
    QList<PostResult> results;
    for (Channel c : channels)
        results.append(PostResult{QUuid::createUuid(), displayName(c), false, why});
    return results;
}

QString unclearStatus()
{
    return u"Keine Antwort vom Posting-Dienst – ob der Beitrag ankam, ist unklar."_s;
}

// For a PublishError, `posting` true gives answered = true and before = false; `posting` false
// gives the reverse.
Ending endingOf(const std::exception_ptr &failure, bool posting)
{
    try {
        std::rethrow_exception(failure);
    } catch (const UnansweredError &) {
        // Only a lost answer to the post itself is unclear; an upload without one posted nothing.
        if (posting)
            return {unclearStatus(), true, false, false};
        // Outside the posting request all three flags keep their false defaults, so the lost
        // answer counts as a plain failure.
        return {serviceFailure(std::current_exception())};
    } catch (const PublishError &e) {
        // Raised by the post itself, it is the service's answer: the post was refused.
        return {e.text(), false, posting, !posting};
    } catch (...) {
        return {serviceFailure(std::current_exception())};
    }
}

} // namespace lumen::sending
