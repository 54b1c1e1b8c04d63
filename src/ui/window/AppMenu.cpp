#include "AppMenu.h"

#include "app/PublishStore.h"
#include "platform/Desktop.h"
#include "platform/PlatformWords.h"
#include "ui/motion/LogoLink.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QAction *addItem(QMenu *menu, const QString &text, const QList<QKeySequence> &keys, QObject *context,
                 std::function<void()> action)
{
    QAction *item = menu->addAction(text);
    item->setShortcuts(keys);
    QObject::connect(item, &QAction::triggered, context, std::move(action));
    return item;
}

// The desktop's own binding first, so its users find it; Ctrl+, is what everyone else tries.
QList<QKeySequence> preferencesKeys()
{
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_Comma)};
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Preferences)) {
        if (!keys.contains(key))
            keys.prepend(key);
    }
    return keys;
}

} // namespace

void AppMenu::install(QMainWindow &window, PublishStore &store, std::function<void()> showCalendar)
{
    QMenuBar *bar = window.menuBar();

    QMenu *file = bar->addMenu(u"&"_s + PlatformWords::fileMenu());
    addItem(file, u"Neuer Kunde …"_s, QKeySequence::keyBindings(QKeySequence::New), &store,
            [&store] { store.setShowNewProfile(true); });
    addItem(file, u"Kunden importieren …"_s, {QKeySequence(Qt::CTRL | Qt::Key_I)}, &store,
            [&store] { store.importProfiles(); });
    addItem(file, u"Vorlage für Import sichern …"_s, {}, &store, [&store] { store.saveImportTemplate(); });
    addItem(file, u"Verlauf …"_s, {QKeySequence(Qt::CTRL | Qt::Key_H)}, &store,
            [&store] { store.setShowHistory(true); });
    // Ctrl+K is a text field's "delete to the end of the line" on Linux desktops; with Shift it is free.
    if (showCalendar)
        addItem(file, u"Kalender"_s, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K)}, &window, std::move(showCalendar));
    file->addSeparator();
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty()) // desktops without a theme of their own still know Ctrl+Q
        quitKeys = {QKeySequence(Qt::CTRL | Qt::Key_Q)};
    QAction *quit = addItem(file, u"Beenden"_s, quitKeys, &window, [&window] { window.close(); });
    quit->setMenuRole(QAction::QuitRole);

    QMenu *edit = bar->addMenu(u"&Bearbeiten"_s);
    QAction *settings = addItem(edit, u"Einstellungen …"_s, preferencesKeys(), &store,
                                [&store] { store.setShowSettings(true); });
    settings->setMenuRole(QAction::PreferencesRole);

    QMenu *help = bar->addMenu(u"&Hilfe"_s);
    const QUrl website = store.services().addresses.brandWebsite;
    Desktop *desktop = store.services().desktop;
    addItem(help, LogoLink::addressText(website), {}, &store, [desktop, website] {
        if (desktop)
            desktop->openUrl(website);
    });
}

} // namespace lumen
