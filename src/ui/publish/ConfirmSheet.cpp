/*
 * Shows what is about to be published and asks for a final confirmation. Static helpers turn store
 * values into text, and refresh() puts them into the labels at construction and again on each
 * store change, so an open sheet follows the store. Confirming closes the sheet first and starts
 * the publishing run after a short delay.
 */
#include "ConfirmSheet.h"

#include "app/PublishStore.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/theme/Theme.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// Shared by the coloured label and the plain leadText(), so the two wordings cannot drift apart.
const QString leadStart = u"Für "_s;

QString leadEnd(const QString &when)
{
    return u" geht der Beitrag "_s + when + u" raus auf:"_s;
}

QString run(const QString &text, const QColor &colour)
{
    // Escaping makes a name such as "A & B" appear literally. Both values go into one arg() call,
    // so a "%1" inside the text is not replaced in turn.
    return u"<span style=\"color:%1\">%2</span>"_s.arg(colour.name(), text.toHtmlEscaped());
}

} // namespace

ConfirmSheet::ConfirmSheet(PublishStore &store, QWidget *parent)
    : SheetFrame(u"Bestätigen"_s, u"Sind Sie sicher?"_s, parent)
    , m_store(store)
    , m_lead(Theme::makeLabel({}, Theme::font(12), T::grey, nullptr, true))
    , m_targets(Theme::makeLabel({}, Theme::font(12), T::text, nullptr, true))
    , m_format(Theme::makeLabel({}, Theme::font(12), T::grey, nullptr, true))
    , m_warning(Theme::makeLabel(u"WhatsApp und Indeed lassen sich nicht planen und öffnen sich sofort."_s,
                                 Theme::font(12), T::warn, nullptr, true))
    , m_confirm(Theme::makeButton({}, true))
{
    // The first line mixes colours, so it is the one rich-text label; names are escaped into it.
    m_lead->setTextFormat(Qt::RichText);
    auto *stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignTop);
    stack->addWidget(m_lead);
    stack->addWidget(m_targets);
    stack->addWidget(m_format);
    stack->addWidget(
        Theme::makeLabel(u"Kosten: keine Extrakosten pro Beitrag – im Abo des Posting-Dienstes enthalten."_s,
                         Theme::font(12), T::grey, nullptr, true));
    stack->addWidget(m_warning);
    content()->addLayout(stack);

    auto *cancel = Theme::makeButton(u"Abbrechen"_s, false);
    connect(cancel, &QPushButton::clicked, this, &SheetFrame::dismiss);
    connect(m_confirm, &QPushButton::clicked, this, &ConfirmSheet::confirm);
    addButtonRow({cancel, m_confirm});

    connect(&m_store, &PublishStore::changed, this, &ConfirmSheet::refresh);
    // The lead, targets, format and confirm button were created without text; this first call
    // fills them and decides whether the warning shows.
    refresh();
}

QString ConfirmSheet::whenText(When when, const QDateTime &date)
{
    if (when == When::now)
        return u"jetzt sofort"_s;
    // The German locale is fixed, whatever the system uses, and the time is converted to local
    // time. Quoted parts of the pattern are literal: five past nine ends in "um 09:05 Uhr".
    return u"am "_s + QLocale(QLocale::German, QLocale::Germany)
                          .toString(date.toLocalTime(), u"dd.MM.yyyy 'um' HH:mm 'Uhr'"_s);
}

QString ConfirmSheet::leadText(const QString &customerName, const QString &when)
{
    return leadStart + customerName + leadEnd(when);
}

QString ConfirmSheet::targetsText(const PublishStore &store)
{
    QStringList names;
    // Each entry reads "name (label)"; where label() has no value for this post type, the brackets
    // stay empty.
    for (Channel channel : store.targets())
        names.append(displayName(channel) + u" ("_s + label(channel, store.postType()).value_or(QString()) +
                     u')');
    return names.join(u", "_s);
}

QString ConfirmSheet::formatText(const PublishStore &store)
{
    QString text = u"Format "_s + rawValue(store.ratio());
    // How many media each network gets: all of them, the same for every one.
    if (store.mediaList().size() > 1)
        text += u" · "_s + Composition::countText(store.mediaList()) + u" je Netzwerk"_s;
    // The music choice is named only when the media include a video.
    if (Composition::kindsOf(store.mediaList()).video)
        text += u" · "_s + displayName(store.music());
    return text;
}

bool ConfirmSheet::warnsAboutHandOffs(const PublishStore &store)
{
    // Both conditions must hold: a post sent now never warns, and a planned one warns only if
    // WhatsApp or Indeed is among the targets.
    const QList<Channel> targets = store.targets();
    return store.when() == When::later &&
           (targets.contains(Channel::whatsapp) || targets.contains(Channel::indeed));
}

QStringList ConfirmSheet::shownTexts() const
{
    QStringList texts;
    // The search is recursive, so it reaches labels nested anywhere in the sheet. The lead is left
    // out, as its text() is markup; leadText() gives that sentence plainly.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (!label->isHidden() && label != m_lead)
            texts.append(label->text());
    }
    return texts;
}

void ConfirmSheet::refresh()
{
    // There may be no current profile; the name is then empty and the sentence is still built.
    const Profile *current = m_store.currentProfile();
    const QString name = current ? current->name : QString();
    const QString when = whenText(m_store.when(), m_store.scheduleDate());
    // pre-wrap keeps the two spaces around a missing name, as the plain text has them.
    m_lead->setText(u"<span style=\"white-space:pre-wrap\">"_s + run(leadStart, T::grey) +
                    run(WrappingLabel::breakable(name), T::text) + run(leadEnd(when), T::grey) + u"</span>"_s);
    // Screen readers get the same sentence without the colour spans.
    m_lead->setAccessibleName(leadText(name, when));
    m_targets->setText(targetsText(m_store));
    m_format->setText(formatText(m_store));
    m_warning->setVisible(warnsAboutHandOffs(m_store));
    m_confirm->setText(m_store.when() == When::later ? u"Einplanen"_s : u"Posten"_s);
}

void ConfirmSheet::confirm()
{
    // Dismissing comes before the timer is set, so the sheet is told to close before publishing
    // can begin.
    dismiss();
    // The store is the context: the run starts even though this sheet is gone by then.
    PublishStore *store = &m_store;
    // The lambda captures the store pointer and not this sheet, so it touches no member after the
    // sheet is destroyed. If the store itself goes away during the delay, Qt drops the call.
    QTimer::singleShot(startDelayMs, store, [store] { store->publish(); });
}

} // namespace lumen
