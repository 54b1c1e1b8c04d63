// The store's template commands: save the example template, import customers from a filled-in one.
#include "app/PublishStore.h"

#include "import/ProfileImport.h"
#include "platform/Desktop.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// The whole file as UTF-8, or nothing when it cannot be read or is not valid UTF-8.
std::optional<QString> readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Every name pattern of plain text and of the types the desktop's type database derives from it
// (Markdown, CSV, logs, source files …): a filled-in template may have been saved as any of them.
QStringList plainTextPatterns()
{
    const QMimeDatabase types;
    QStringList patterns{u"*.txt"_s};
    for (const QMimeType &type : types.allMimeTypes()) {
        if (type.inherits(u"text/plain"_s))
            patterns += type.globPatterns();
    }
    patterns.removeDuplicates();
    return patterns;
}

} // namespace

QCoro::Task<> PublishStore::saveImportTemplate()
{
    if (!m_services.desktop)
        co_return;
    QPointer<PublishStore> self(this);
    auto choosing = m_services.desktop->chooseSaveLocation(u"Lumen Publish - Kunden-Vorlage.txt"_s, u"Text"_s,
                                                           {u"*.txt"_s});
    std::optional<QString> target = co_await std::move(choosing);
    if (!self || !target)
        co_return;
    // The import offers text files by their extension, so a template saved without one could not be
    // found again.
    if (QFileInfo(*target).suffix().isEmpty())
        *target += u".txt"_s;
    const QByteArray bytes = ProfileImport::exampleTemplate().toUtf8();
    QSaveFile file(*target);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        report(u"Vorlage konnte nicht gesichert werden."_s, StatusKind::error);
        co_return;
    }
    m_services.desktop->reveal(*target);
    report(u"Vorlage gesichert. Ausfüllen und über „Import“ wieder einlesen."_s, StatusKind::ok);
}

QCoro::Task<> PublishStore::importProfiles()
{
    if (!m_services.desktop)
        co_return;
    QPointer<PublishStore> self(this);
    Desktop::OpenPanel panel;
    panel.filterName = u"Textdateien"_s;
    panel.patterns = plainTextPatterns();
    panel.confirm = u"Importieren"_s;
    panel.message = u"Textdatei mit Kunden wählen (Vorlage über „Vorlage sichern“)"_s;
    auto choosing = m_services.desktop->chooseFile(panel);
    const std::optional<QString> source = co_await std::move(choosing);
    if (!self || !source)
        co_return;

    const std::optional<QString> text = readUtf8(*source);
    if (!text) {
        report(u"Die Datei konnte nicht gelesen werden. Bitte als UTF-8-Text speichern."_s,
               StatusKind::error);
        co_return;
    }
    const ProfileImport::Result parsed = ProfileImport::parse(*text);
    if (parsed.profiles.isEmpty()) {
        report(u"Keine Kunden gefunden. Jeder Kunde braucht eine Zeile „Kunde: Name“."_s, StatusKind::error);
        co_return;
    }

    // Merged by name, looked up afresh for each block, so a later block updates an earlier one.
    QList<Profile> list = m_profiles;
    int created = 0;
    int updated = 0;
    const auto findByName = [&list](const QString &name) {
        const QString lower = name.toLower();
        return std::find_if(list.begin(), list.end(),
                            [&](const Profile &p) { return p.name.toLower() == lower; });
    };
    for (Profile p : parsed.profiles) {
        const auto existing = findByName(p.name);
        if (existing == list.end()) {
            list.append(p);
            ++created;
            continue;
        }
        p.id = existing->id;
        if (p.profileKey.isEmpty())
            p.profileKey = existing->profileKey;
        *existing = p;
        ++updated;
    }
    setProfiles(list);
    persistProfiles();
    const auto first = findByName(parsed.profiles.first().name);
    keepDraft();
    apply(Profile(*first));
    scheduleConnectionRefresh();

    QString message =
        QString::number(created) + (created == 1 ? u" Kunde angelegt"_s : u" Kunden angelegt"_s);
    if (updated > 0)
        message += u", "_s + QString::number(updated) + u" aktualisiert"_s;
    message += u'.';
    if (parsed.skippedSecrets)
        message += u" Passwörter wurden ignoriert und nicht gespeichert."_s;
    report(message, StatusKind::ok);
    m_services.desktop->playSound(u"Pop"_s);
}

} // namespace lumen
