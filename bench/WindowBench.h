#pragma once

// What the benches of the real window share: folders of their own, the offscreen platform unless
// another is asked for, the event loop's helpers and the way figures are printed.
#include "platform/CredentialStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>

namespace lumen::bench {

// A credential store holding no key: the window asks no service.
class NoKeys final : public CredentialStore
{
public:
    std::optional<QHash<QString, QString>> readAll() override { return QHash<QString, QString>{}; }
    bool write(const QString &, const QString &) override { return true; }
    bool remove(const QString &) override { return true; }
};

// A credential store holding what it is given, for a bench that needs a password.
class KeysInMemory final : public CredentialStore
{
public:
    explicit KeysInMemory(QHash<QString, QString> items) : m_items(std::move(items)) {}
    std::optional<QHash<QString, QString>> readAll() override { return m_items; }
    bool write(const QString &key, const QString &value) override
    {
        m_items.insert(key, value);
        return true;
    }
    bool remove(const QString &key) override
    {
        m_items.remove(key);
        return true;
    }

private:
    QHash<QString, QString> m_items;
};

// Before the application exists: data and settings in `folders`, offscreen unless told otherwise.
inline void isolate(const QTemporaryDir &folders)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", folders.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", folders.path().toLocal8Bit());
}

// Delivers what is pending, the window's repaint included.
inline void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

inline void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Milliseconds from `act` until a widget of type T has painted, waiting at most `limitMs`.
template<typename T> double untilPainted(const std::function<void()> &act, int limitMs)
{
    struct Watch final : QObject
    {
        bool painted = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && qobject_cast<T *>(watched))
                painted = true;
            return false;
        }
    } watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    QElapsedTimer t;
    t.start();
    act();
    while (!watch.painted && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    QCoreApplication::instance()->removeEventFilter(&watch);
    return ms;
}

// One line: median, 95th percentile and slowest of the steps, and the target when there is one.
inline void report(const char *what, QList<double> ms, const char *target)
{
    if (ms.isEmpty())
        return;
    std::sort(ms.begin(), ms.end());
    const double p95 = ms.at(std::min(ms.size() - 1, qsizetype(double(ms.size()) * 0.95)));
    std::printf("%s: median %.2f ms, p95 %.2f ms, slowest %.2f ms over %lld steps", what, ms.at(ms.size() / 2), p95,
                ms.last(), qlonglong(ms.size()));
    std::printf(*target ? " (target %s)\n" : "\n", target);
}

} // namespace lumen::bench
