#include "TeamCheck.h"

#include "HistoryStore.h"
#include "TeamConnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace lumen::TeamCheck {

namespace {

bool saysAny(const QString &text, const QStringList &fragments)
{
    for (const QString &fragment : fragments) {
        if (text.contains(fragment, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// libpq's and the server's words, in English and in German (their translations Debian ships).
const QStringList wrongPassword{
    u"password authentication failed"_s, u"Passwort-Authentifizierung"_s,
    u"no password supplied"_s, u"kein Passwort angegeben"_s,
};
const QStringList untrusted{
    u"certificate verify failed"_s, u"does not match host name"_s, u"stimmt nicht mit dem Hostnamen"_s,
    u"root certificate file"_s, u"Root-Zertifikat"_s, u"server certificate"_s, u"Serverzertifikat"_s,
    u"Server-Zertifikat"_s,
};
const QStringList noTls{u"does not support SSL"_s, u"unterstützt kein SSL"_s};
const QStringList unreachable{
    u"could not connect"_s, u"Connection refused"_s, u"Verbindungsaufbau abgelehnt"_s,
    u"could not translate host name"_s, u"nicht in Adresse übersetzen"_s, u"timeout expired"_s,
    u"Timeout abgelaufen"_s, u"No route to host"_s, u"Network is unreachable"_s, u"Keine Route"_s,
    u"Netzwerk ist nicht erreichbar"_s, u"connection to server"_s, u"Verbindung zum Server"_s,
    u"server closed the connection"_s,
};

// The schema version on the server; 0 for a database the history was never set up in.
std::optional<int> serverVersion(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(u"SELECT count(*) FROM information_schema.tables WHERE table_name = 'schema_version'"_s) || !q.next())
        return std::nullopt;
    if (q.value(0).toInt() == 0)
        return 0;
    if (!q.exec(u"SELECT max(version) FROM schema_version"_s) || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

} // namespace

QString newerSchemaSentence()
{
    return u"Die Team-Datenbank wurde von einer neueren Version von Lumen Publish eingerichtet – bitte "
           "dieses Programm aktualisieren."_s;
}

QString encodingSentence(const TeamDatabase &team)
{
    return u"Die Datenbank „%1“ speichert Texte nicht als UTF-8; Umlaute und Emoji gingen verloren."_s.arg(
        team.database);
}

QString failureSentence(const TeamDatabase &team, const QString &driverText)
{
    // The driver's words are checked from the most telling on: a refused password also comes as a
    // failed "connection to server".
    if (saysAny(driverText, wrongPassword))
        return u"Benutzer „%1“ oder Passwort stimmen nicht."_s.arg(team.user);
    if (saysAny(driverText, noTls))
        return u"Der Server „%1“ bietet keine verschlüsselte Verbindung an."_s.arg(team.host);
    if (saysAny(driverText, untrusted))
        return u"Dem Zertifikat des Servers wird nicht vertraut: es ist nicht für „%1“ ausgestellt oder von "
               "keiner bekannten Stelle unterschrieben."_s.arg(team.host);
    if (driverText.contains(u"database \""_s) || driverText.contains(u"Datenbank »"_s))
        return u"Die Datenbank „%1“ gibt es auf dem Server nicht."_s.arg(team.database);
    if (saysAny(driverText, unreachable))
        return u"Der Server „%1“ ist unter Port %2 nicht erreichbar."_s.arg(team.host).arg(team.port);
    const QString words = driverText.simplified();
    return words.isEmpty() ? u"Die Team-Datenbank ist nicht erreichbar."_s
                           : u"Die Team-Datenbank meldet: %1"_s.arg(words);
}

Result check(const TeamDatabase &team, const QString &password)
{
    if (const std::optional<QString> problem = team.problem())
        return {false, *problem};
    const QString name = u"team-check-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Result result;
    {
        QSqlDatabase db = addTeamConnection(name, team, password);
        if (!db.isValid()) {
            result = {false, u"Der PostgreSQL-Treiber von Qt ist nicht installiert (Paket libqt6sql6-psql)."_s};
        } else {
            if (!db.open()) {
                result = {false, failureSentence(team, db.lastError().text())};
            } else {
                QSqlQuery q(db);
                const std::optional<int> version = serverVersion(db);
                if (!q.exec(u"SHOW server_encoding"_s) || !q.next() || !version) {
                    result = {false, failureSentence(team, q.lastError().text())};
                } else if (q.value(0).toString() != u"UTF8"_s) {
                    result = {false, encodingSentence(team)};
                } else if (*version > HistoryStore::schemaVersion) {
                    result = {false, newerSchemaSentence()};
                } else if (*version == 0) {
                    result = {true, u"Verbunden mit „%1“ auf „%2“; der Verlauf des Teams wird dort beim ersten "
                                    "Sichern eingerichtet."_s.arg(team.database, team.host)};
                } else {
                    result = {true, u"Verbunden mit „%1“ auf „%2“ – der Verlauf des Teams ist bereit."_s.arg(
                                        team.database, team.host)};
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace lumen::TeamCheck
