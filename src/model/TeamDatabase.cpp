#include "TeamDatabase.h"

#include "UserDefaults.h"

#include <QHostAddress>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// The modes that may fall back to, or never use, TLS.
const QStringList plainModes{u"disable"_s, u"allow"_s, u"prefer"_s};
const QStringList tlsModes{u"require"_s, u"verify-ca"_s, u"verify-full"_s};

} // namespace

QString TeamDatabase::identity() const
{
    return user + u'@' + host.trimmed() + u':' + QString::number(port) + u'/' + database;
}

bool TeamDatabase::isLocal() const
{
    const QString name = host.trimmed();
    if (name.startsWith(u'/'))
        return true;
    if (name.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(name);
    return !address.isNull() && address.isLoopback();
}

std::optional<QString> TeamDatabase::problem() const
{
    if (!isOn())
        return u"Es ist kein Server eingetragen."_s;
    if (database.trimmed().isEmpty())
        return u"Es ist keine Datenbank eingetragen."_s;
    if (user.trimmed().isEmpty())
        return u"Es ist kein Benutzer eingetragen."_s;
    if (port < 1 || port > 65535)
        return u"Der Port muss zwischen 1 und 65535 liegen."_s;
    if (!plainModes.contains(sslMode) && !tlsModes.contains(sslMode))
        return u"Die Verschlüsselung „%1“ gibt es nicht."_s.arg(sslMode);
    if (plainModes.contains(sslMode) && !isLocal())
        return u"Ohne Verschlüsselung verbindet Lumen Publish nur mit einem Server auf diesem Rechner."_s;
    return std::nullopt;
}

QString TeamDatabase::connectOptions() const
{
    // A server that does not answer must not hold up a run for long, not even one whose network
    // vanished without a word (unanswered data is given up after 5 s, an idle connection is looked
    // at every 10 s); the program's name tells an administrator whose connections they see.
    return u"sslmode=%1;connect_timeout=5;tcp_user_timeout=5000;keepalives=1;keepalives_idle=10;"
           "keepalives_interval=5;keepalives_count=2;application_name='Lumen Publish'"_s.arg(sslMode);
}

TeamDatabase TeamDatabase::fromUserDefaults()
{
    TeamDatabase team;
    team.host = UserDefaults::value(u"team/host"_s).toString().trimmed();
    bool number = false;
    const int port = UserDefaults::value(u"team/port"_s, 5432).toInt(&number);
    team.port = number ? port : 5432;
    team.database = UserDefaults::value(u"team/database"_s).toString().trimmed();
    team.user = UserDefaults::value(u"team/user"_s).toString().trimmed();
    team.member = UserDefaults::value(u"team/member"_s).toString().trimmed();
    if (team.member.isEmpty())
        team.member = loginName();
    const QString mode = UserDefaults::value(u"team/sslMode"_s).toString().trimmed();
    if (!mode.isEmpty())
        team.sslMode = mode;
    return team;
}

void TeamDatabase::toUserDefaults() const
{
    UserDefaults::setValue(u"team/host"_s, host.trimmed());
    UserDefaults::setValue(u"team/port"_s, port);
    UserDefaults::setValue(u"team/database"_s, database.trimmed());
    UserDefaults::setValue(u"team/user"_s, user.trimmed());
    UserDefaults::setValue(u"team/member"_s, member.trimmed());
    UserDefaults::setValue(u"team/sslMode"_s, sslMode);
}

QString TeamDatabase::loginName()
{
    if (const passwd *entry = ::getpwuid(::getuid())) {
        // The full name is the first of the comma-separated GECOS fields.
        const QString full = QString::fromLocal8Bit(entry->pw_gecos).section(u',', 0, 0).trimmed();
        if (!full.isEmpty())
            return full;
        return QString::fromLocal8Bit(entry->pw_name);
    }
    return qEnvironmentVariable("USER");
}

} // namespace lumen
