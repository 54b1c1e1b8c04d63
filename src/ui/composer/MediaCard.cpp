#include "MediaCard.h"

#include "media/ExportInputs.h"
#include "app/PublishStore.h"
#include "app/AheadExport.h"
#include "MediaStrip.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/controls/LumenCard.h"
#include "ui/controls/SymbolView.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/Theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

MediaCard::MediaCard(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_strip(new MediaStrip)
    , m_icon(new SymbolView(QSize(18, 18)))
    , m_name(new ElidedLabel(Qt::ElideMiddle))
    , m_size(Theme::makeLabel(QString(), Theme::noteFont(), T::grey))
    , m_prepared(Theme::makeLabel(QString(), Theme::noteFont(), T::grey))
    , m_change(Theme::makeButton(u"Ändern"_s, false))
    , m_remove(Theme::makeButton(QString(), false))
    , m_altTextRow(new QWidget)
    , m_altText(new QLineEdit)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    outer->addWidget(m_strip);
    auto *card = new LumenCard(true);
    outer->addWidget(card);

    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    cardColumn->addLayout(row);
    row->addWidget(m_icon);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_name->setFont(Theme::font(12, QFont::Medium));
    texts->addWidget(m_name);
    texts->addWidget(m_size);
    texts->addWidget(m_prepared);
    m_prepared->hide();
    row->addLayout(texts, 1);
    row->addStretch();

    row->addWidget(m_change);
    m_remove->setIcon(Theme::symbol(Symbol::xmark, T::text));
    m_remove->setIconSize(QSize(14, 14));
    m_remove->setToolTip(u"Medium entfernen"_s);
    m_remove->setAccessibleName(u"Medium entfernen"_s);
    row->addWidget(m_remove);

    auto *altLine = new QHBoxLayout(m_altTextRow);
    altLine->setContentsMargins(0, 0, 0, 0);
    altLine->setSpacing(10);
    QLabel *altLabel = Theme::makeLabel(u"Bildbeschreibung"_s, Theme::font(11), T::grey);
    altLabel->setBuddy(m_altText);
    altLine->addWidget(altLabel);
    m_altText->setPlaceholderText(u"Was zeigt das Bild? Für Menschen mit Screenreader"_s);
    m_altText->setAccessibleName(u"Bildbeschreibung"_s);
    m_altText->setFont(Theme::fieldFont());
    Theme::setFieldLook(m_altText);
    altLine->addWidget(m_altText, 1);
    cardColumn->addWidget(m_altTextRow);

    connect(m_change, &QPushButton::clicked, this, [this] { m_store.chooseMedia(); });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        m_store.removeMedium(m_store.selectedMedium());
        // The next medium starts centred.
        if (!m_store.media())
            m_store.setFocus(QPointF(0.5, 0.5));
    });
    connect(m_strip, &MediaStrip::selectRequested, &m_store, &PublishStore::selectMedium);
    connect(m_strip, &MediaStrip::moveRequested, &m_store, &PublishStore::moveMedium);
    connect(m_strip, &MediaStrip::removeRequested, &m_store, &PublishStore::removeMedium);
    connect(m_strip, &MediaStrip::addRequested, this, [this] { m_store.addMedia(); });
    // Only the user's typing writes: the echo of the store's change finds the same text and leaves
    // the field, and its cursor, as they are.
    connect(m_altText, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_store.setAltText(m_store.selectedMedium(), text); });
    connect(&m_store, &PublishStore::mediaChanged, this, &MediaCard::redraw);
    // Which networks and which type decide how many media the post can take.
    connect(&m_store, &PublishStore::channelsChanged, this, &MediaCard::redraw);
    connect(&m_store, &PublishStore::postTypeChanged, this, &MediaCard::redraw);
    connect(&m_store.aheadExport(), &AheadExport::changed, this, &MediaCard::showPrepared);
    redraw();
}

void MediaCard::redraw()
{
    QList<MediaStrip::Item> items;
    for (const MediaItem &m : m_store.mediaList())
        items.append(MediaStrip::Item{m.preview, QFileInfo(m.url.toLocalFile()).fileName(),
                                      m.kind == MediaItem::Kind::video,
                                      !QFileInfo::exists(m.url.toLocalFile())});
    m_strip->setItems(items);
    m_strip->setSelected(m_store.selectedMedium());
    m_strip->setCanAdd(items.size() < m_store.mostMedia());
    const std::optional<MediaItem> &media = m_store.media();
    if (!media)
        return;
    const bool video = media->kind == MediaItem::Kind::video;
    m_icon->setSymbol(Theme::symbol(video ? Symbol::film : Symbol::photo, T::lavender));
    m_icon->setAccessibleName(video ? u"Video"_s : u"Bild"_s);
    m_name->setText(media->url.fileName());
    m_size->setText(media->sizeText());
    m_altTextRow->setVisible(!video);
    if (m_altText->text() != media->altText)
        m_altText->setText(media->altText);
    showPrepared();
}

// Quiet and still: one line of text, changed only as the background export moves on.
void MediaCard::showPrepared()
{
    const std::optional<MediaItem> &media = m_store.media();
    const std::optional<ExportInputs> inputs = media ? m_store.exportInputs() : std::nullopt;
    const AheadExport &ahead = m_store.aheadExport();
    QString text;
    if (inputs) {
        const QByteArray digest = inputs->digest();
        const QString what = media->kind == MediaItem::Kind::video ? u"Video"_s : u"Bild"_s;
        if (ahead.readyFor(digest))
            text = what + u" fertig vorbereitet ✓"_s;
        else if (ahead.preparing(digest))
            text = what + u" wird vorbereitet … %1 %"_s.arg(int(ahead.progress() * 100));
    }
    if (text != m_prepared->text()) {
        m_prepared->setText(text);
        m_prepared->setAccessibleName(text);
    }
    m_prepared->setVisible(!text.isEmpty());
}

} // namespace lumen
