/*
 * Lays out the preview and publish buttons and keeps the publish button in step with the store.
 * Presses run through checks that either write an error status into the store or set the flag that
 * opens the next sheet. Nothing is published here.
 */
#include "ActionRow.h"

#include "app/PublishStore.h"
#include "platform/Desktop.h"
#include "ui/motion/ParticleButton.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace lumen {

ActionRow::ActionRow(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_preview(Theme::makeButton(u"Vorschau"_s, false, this))
    , m_post(new ParticleButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    m_preview->setFixedSize(previewWidth, buttonHeight);
    row->addWidget(m_preview, 0, Qt::AlignVCenter);
    row->addWidget(m_post, 1, Qt::AlignVCenter);

    connect(m_preview, &QPushButton::clicked, this, &ActionRow::preview);
    // Both paths enter through public methods, so calling tryPost() or preview() directly behaves
    // like a click.
    connect(m_post, &ParticleButton::clicked, this, &ActionRow::tryPost);
    connect(&m_store, &PublishStore::changed, this, &ActionRow::refresh);
    // Only a new value of the counter is a burst; redraws of other fields leave it alone.
    connect(&m_store, &PublishStore::burstChanged, this, [this] { m_post->setBurst(m_store.burst()); });
    // The signal reports later changes only, so the current counter is handed over once here.
    m_post->setBurst(m_store.burst());
    refresh();
}

void ActionRow::refresh()
{
    const QString title = m_store.postButtonTitle();
    // changed() can arrive for fields that do not concern this button, so its setters run only
    // when the value differs.
    if (m_post->title() != title)
        m_post->setTitle(title);
    if (m_post->isBusy() != m_store.busy())
        m_post->setBusy(m_store.busy());
}

void ActionRow::refuse(const QString &message, bool withSound)
{
    // Observers see the text change before its kind, and the sound follows what is already on screen.
    m_store.setStatus(message);
    m_store.setStatusKind(PublishStore::StatusKind::error);
    // The desktop service may be null; the status text is then the only feedback.
    if (withSound && m_store.services().desktop)
        m_store.services().desktop->playSound(u"Basso"_s);
}

void ActionRow::tryPost()
{
    if (m_store.targets().isEmpty())
        return refuse(u"Wähl mindestens einen passenden Kanal."_s, true);
    // A caption of blanks counts as empty, but a medium without text passes.
    if (m_store.caption().trimmed().isEmpty() && !m_store.media())
        return refuse(u"Füg zuerst einen Text oder ein Medium ein."_s, true);
    if (!m_store.notes().isEmpty())
        return refuse(u"Bitte zuerst die gelben Hinweise klären."_s, true);
    m_store.setShowConfirm(true);
}

void ActionRow::preview()
{
    // A preview needs only a target: a missing text or open notes do not stop it, and its refusal
    // is silent.
    if (m_store.targets().isEmpty())
        return refuse(u"Wähl mindestens einen passenden Kanal."_s, false);
    m_store.setShowPreview(true);
}

} // namespace lumen
