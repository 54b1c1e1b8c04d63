#pragma once

#include "model/FileError.h"
#include "model/PublishError.h"
#include "publishing/TransportError.h"

#include <QEventLoop>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lumen::test {

namespace detail {

template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::optional<T> *result, std::exception_ptr *failure, bool *done,
                    QEventLoop *loop)
{
    try {
        *result = co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline QCoro::Task<> drive(QCoro::Task<> task, std::exception_ptr *failure, bool *done, QEventLoop *loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
    *done = true;
    loop->quit();
}

} // namespace detail

// Runs the task to its end in a local event loop and returns its result or rethrows its failure.
// (QCoro's own waitFor never returns when the task throws.)
template<typename T> T run(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        detail::drive(std::move(task), &failure, &done, &loop);
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        detail::drive(std::move(task), &result, &failure, &done, &loop);
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

// Runs the task and tells how it failed: the PublishError's sentence, "transport: …" or "file: …",
// or an empty text when it succeeded.
template<typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        run(std::move(task));
        return {};
    } catch (const PublishError &e) {
        return e.text();
    } catch (const TransportError &e) {
        return QStringLiteral("transport: ") + e.description();
    } catch (const FileError &e) {
        return QStringLiteral("file: ") + e.description();
    }
}

} // namespace lumen::test
