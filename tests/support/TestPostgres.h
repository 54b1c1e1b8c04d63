#pragma once

#include "model/TeamDatabase.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lumen::test {

// The real PostgreSQL server the test script starts (on loopback, with TLS and password login), and
// a database of its own for each test that asks: created empty, dropped when this object goes.
class TestPostgres
{
public:
    TestPostgres() = default;
    ~TestPostgres();
    TestPostgres(const TestPostgres &) = delete;
    TestPostgres &operator=(const TestPostgres &) = delete;

    // Why there is no server to test against; nothing when there is.
    [[nodiscard]] static std::optional<QString> unavailable();
    // The server's login, its name as its certificate has it, TLS verify-full.
    [[nodiscard]] static TeamDatabase server();
    [[nodiscard]] static QString password();

    // A new empty database on the server, as a team would set one up; the settings that reach it.
    [[nodiscard]] TeamDatabase freshDatabase();
    // Runs statements on `team`'s database as its owner (for setting up what an older or newer program
    // left); false with the server's words in `error`.
    static bool execute(const TeamDatabase &team, const QStringList &statements, QString *error = nullptr);
    // Stops and starts the server (pg_ctl as its user), for the tests of a server going away.
    static bool stopServer();
    static bool startServer();

private:
    QStringList m_databases;
};

} // namespace lumen::test

// The first lines of a test that needs the server: skips, saying why, when the script could not start it.
#define LUMEN_REQUIRE_POSTGRES()                                                                              \
    do {                                                                                                      \
        if (const auto why = lumen::test::TestPostgres::unavailable())                                        \
            QSKIP(qPrintable(u"no PostgreSQL server to test against: "_s + *why));                            \
    } while (false)
