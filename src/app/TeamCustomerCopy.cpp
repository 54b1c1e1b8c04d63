#include "TeamCustomerCopy.h"

#include "model/Paths.h"
#include "model/PrivateFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QJsonObject profileJson(Profile profile)
{
    profile.profileKey.clear();
    return profile.toJson();
}

} // namespace

QString TeamCustomerCopy::path(const TeamDatabase &of)
{
    // One file per team: changes waiting for one team's server stay while the window works for another.
    const QByteArray name = QCryptographicHash::hash(of.identity().toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    return Paths::support() + u"/team-kunden-"_s + QString::fromLatin1(name) + u".json"_s;
}

std::optional<TeamCustomerCopy> TeamCustomerCopy::read(const TeamDatabase &of)
{
    QFile file(path(of));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.value(u"team"_s).toString() != of.identity())
        return std::nullopt;
    TeamCustomerCopy copy;
    for (const QJsonValue &v : root.value(u"teamCustomers"_s).toArray()) {
        const QJsonObject o = v.toObject();
        std::optional<Profile> profile = Profile::fromJson(o.value(u"profile"_s).toObject());
        if (!profile)
            continue;
        copy.team.append({std::move(*profile), o.value(u"hasProfileKey"_s).toBool(), o.value(u"revision"_s).toInt(),
                          o.value(u"changedBy"_s).toString(),
                          QDateTime::fromMSecsSinceEpoch(qint64(o.value(u"changedMs"_s).toDouble()), Qt::UTC)});
    }
    for (const QJsonValue &v : root.value(u"here"_s).toArray()) {
        if (std::optional<Profile> profile = Profile::fromJson(v.toObject()))
            copy.here.append(std::move(*profile));
    }
    copy.waiting = root.value(u"waiting"_s).toBool();
    return copy;
}

bool TeamCustomerCopy::write(const TeamDatabase &of) const
{
    QJsonArray teamList;
    for (const SharedCustomer &c : team)
        teamList.append(QJsonObject{{u"profile"_s, profileJson(c.profile)},
                                    {u"hasProfileKey"_s, c.hasProfileKey},
                                    {u"revision"_s, c.revision},
                                    {u"changedBy"_s, c.changedBy},
                                    {u"changedMs"_s, double(c.changed.toMSecsSinceEpoch())}});
    QJsonArray hereList;
    for (const Profile &p : here)
        hereList.append(profileJson(p));
    const QByteArray bytes = QJsonDocument(QJsonObject{{u"team"_s, of.identity()},
                                                       {u"teamCustomers"_s, teamList},
                                                       {u"here"_s, hereList},
                                                       {u"waiting"_s, waiting}})
                                 .toJson();
    QDir().mkpath(Paths::support());
    return writePrivateFile(path(of), bytes);
}

} // namespace lumen
