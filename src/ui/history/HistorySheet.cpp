#include "HistorySheet.h"

#include "HistoryRow.h"

#include "history/HistoryStore.h"
#include "app/PublishStore.h"
#include "platform/Desktop.h"
#include "ui/controls/Seg.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/publish/LinkButton.h"
#include "ui/publish/ResultSymbol.h"
#include "ui/publish/SheetScrollArea.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QString plannedText(const QDateTime &moment)
{
    return u"Geplant für "_s +
           QLocale(QLocale::German, QLocale::Germany).toString(moment.toLocalTime(), u"dd.MM.yyyy 'um' HH:mm 'Uhr'"_s);
}

} // namespace

HistorySheet::HistorySheet(PublishStore &store, QWidget *parent)
    : SheetFrame(u"Beiträge"_s, u"Verlauf"_s, parent)
    , m_store(store)
    , m_scope(new Seg)
    , m_search(new QLineEdit)
    , m_pages(new QStackedWidget)
    , m_list(new SheetScrollArea(420))
    , m_rows(new QVBoxLayout)
    , m_empty(new WrappingLabel(QString(), Theme::font(11), T::grey))
    , m_details(new QWidget)
    , m_detailLines(new QVBoxLayout(m_details))
{
    const Profile *current = store.currentProfile();
    // Interrupted runs wait for a decision (sent again, or looked at and removed): while there are
    // any, they have a filter of their own, and after a start that found them the sheet opens on it.
    QStringList scopes{current ? current->name : u"Dieser Kunde"_s, u"Alle Kunden"_s};
    if (history() && history()->interruptedCount() > 0)
        scopes.append(u"Unterbrochen"_s);
    m_scope->setOptions(scopes);
    m_scope->setAccessibleName(u"Welche Beiträge"_s);
    m_scope->setSelectedIndex(scopes.size() > interruptedScope && store.historyOpensOnInterrupted() ? interruptedScope
                              : current                                                            ? 0
                                                                                                   : 1);
    store.historyOpened();
    content()->addWidget(m_scope);
    m_search->setPlaceholderText(u"Text durchsuchen"_s);
    m_search->setAccessibleName(u"Text durchsuchen"_s);
    m_search->setClearButtonEnabled(true);
    // Qt's clear button has no name of its own; a screen reader would announce a nameless button.
    if (auto *clear = m_search->findChild<QToolButton *>())
        clear->setAccessibleName(u"Suche leeren"_s);
    Theme::setFieldLook(m_search);
    content()->addWidget(m_search);

    auto *listContent = new QWidget;
    listContent->setAutoFillBackground(false);
    listContent->setLayout(m_rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    m_rows->setAlignment(Qt::AlignTop);
    m_empty->hide();
    m_rows->addWidget(m_empty);
    m_list->setContent(listContent);
    m_pages->addWidget(m_list);
    m_pages->addWidget(m_details);
    content()->addWidget(m_pages);

    auto *done = Theme::makeButton(u"Fertig"_s, true);
    connect(done, &QPushButton::clicked, this, &SheetFrame::dismiss);
    addButtonRow({done});

    connect(m_scope, &Seg::activated, this, [this](int index) {
        m_scope->setSelectedIndex(index);
        reload();
    });
    connect(m_search, &QLineEdit::textChanged, this, &HistorySheet::reload);
    // A run, a resend, a planned post's lookup or deletion wrote to the history.
    connect(&m_store, &PublishStore::historyChanged, this, [this] {
        if (!m_opened) {
            reload();
        } else if (const std::optional<HistoryEntry> fresh = history() ? history()->entry(m_opened->id) : std::nullopt) {
            open(*fresh);
        }
    });
    reload();
}

bool HistorySheet::shared() const
{
    return history() && history()->engine() == HistoryStore::Engine::postgres;
}

QWidget *HistorySheet::initialFocus() const
{
    return m_search;
}

QList<HistoryRow *> HistorySheet::rows() const
{
    QList<HistoryRow *> list;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (auto *row = qobject_cast<HistoryRow *>(m_rows->itemAt(i)->widget()))
            list.append(row);
    }
    return list;
}

void HistorySheet::reload()
{
    QList<HistoryEntry> entries;
    HistoryQuery query;
    const bool available = history() && history()->isOpen();
    if (available) {
        const Profile *current = m_store.currentProfile();
        if (m_scope->selectedIndex() == 0 && current)
            query.customerId = current->id;
        if (m_scope->selectedIndex() == interruptedScope)
            query.state = HistoryEntry::State::interrupted;
        query.search = m_search->text();
        query.limit = pageSize;
        entries = history()->entries(query);
    }
    // A keystroke in the search refills the rows there are instead of making a page of new ones.
    QList<HistoryRow *> shown = rows();
    for (qsizetype i = entries.size(); i < shown.size(); ++i) {
        keepFocusFrom(shown.at(i));
        m_rows->removeWidget(shown.at(i));
        delete shown.at(i);
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i < shown.size()) {
            shown.at(i)->setEntry(entries.at(i));
            continue;
        }
        auto *row = new HistoryRow(entries.at(i), shared());
        connect(row, &QAbstractButton::clicked, this, [this, row] { open(row->entry()); });
        m_rows->insertWidget(int(i), row);
    }
    if (!available)
        m_empty->setFullText(u"Der Verlauf ist nicht verfügbar."_s);
    else
        m_empty->setFullText(query.search.trimmed().isEmpty() ? u"Noch nichts gesendet."_s : u"Nichts gefunden."_s);
    m_empty->setVisible(entries.isEmpty());
}

void HistorySheet::showList()
{
    m_opened.reset();
    keepFocusFrom(m_details);
    m_scope->show();
    m_search->show();
    m_pages->setCurrentWidget(m_list);
    reload();
    m_search->setFocus(Qt::OtherFocusReason);
}

void HistorySheet::open(const HistoryEntry &entry)
{
    m_opened = entry;
    fillDetails(entry);
    m_pages->setCurrentWidget(m_details);
    // The filter and the search belong to the list.
    keepFocusFrom(m_search);
    m_scope->hide();
    m_search->hide();
}

void HistorySheet::fillDetails(const HistoryEntry &entry)
{
    // A new page for every entry: its rows nest layouts, which are simpler to drop with their page.
    keepFocusFrom(m_details);
    auto *page = new QWidget;
    m_detailLines = new QVBoxLayout(page);
    m_detailLines->setContentsMargins(0, 0, 0, 0);
    m_detailLines->setSpacing(8);
    m_detailLines->setAlignment(Qt::AlignTop);
    m_pages->insertWidget(1, page);
    m_pages->removeWidget(m_details);
    m_details->deleteLater();
    m_details = page;
    m_detailLines->addWidget(new WrappingLabel(HistoryRow::headline(entry, shared()), Theme::font(10), T::grey));
    m_detailLines->addWidget(new WrappingLabel(HistoryRow::firstLine(entry.caption), Theme::font(13, QFont::DemiBold), T::text));
    if (entry.caption.trimmed() != HistoryRow::firstLine(entry.caption)) {
        auto *text = new WrappingLabel(entry.caption, Theme::font(11), T::text);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setMaximumHeight(120);
        m_detailLines->addWidget(text);
    }
    // The words beyond the caption, as they went out: each adapted network's own text, then the first
    // comment.
    const Composition post = entry.content();
    for (Channel c : post.channels) {
        if (!post.ownTexts || !post.texts.contains(c))
            continue;
        m_detailLines->addWidget(
            new WrappingLabel(u"Eigener Text für "_s + displayName(c), Theme::font(10), T::grey));
        auto *own = new WrappingLabel(post.texts.value(c), Theme::font(11), T::text);
        own->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        own->setMaximumHeight(120);
        m_detailLines->addWidget(own);
    }
    if (!post.firstComment.trimmed().isEmpty()) {
        auto *comment =
            new WrappingLabel(u"Erster Kommentar: "_s + post.firstComment, Theme::font(11), T::text);
        comment->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        comment->setMaximumHeight(120);
        m_detailLines->addWidget(comment);
    }
    if (entry.outcomes.isEmpty() && !entry.channels.isEmpty()) {
        QStringList names;
        for (Channel c : entry.channels)
            names.append(displayName(c));
        m_detailLines->addWidget(new WrappingLabel(u"Kanäle: "_s + names.join(u" · "_s), Theme::font(11), T::grey));
    }
    if (entry.schedule)
        m_detailLines->addWidget(new WrappingLabel(plannedText(*entry.schedule), Theme::font(11), T::lavender));
    if (entry.state != HistoryEntry::State::done)
        m_detailLines->addWidget(new WrappingLabel(entry.stateText(), Theme::font(11), T::warn));
    // A run of several requests cut off on its way: which of them may have arrived.
    if (entry.state == HistoryEntry::State::interrupted && entry.requests.size() > 1) {
        for (const HistoryRequest &r : entry.requests) {
            QStringList names;
            for (Channel c : r.channels)
                names.append(displayName(c));
            const QString state = r.state == HistoryRequest::State::answered ? u"beantwortet"_s
                                  : r.state == HistoryRequest::State::sent   ? u"gesendet, ohne Antwort – vielleicht angekommen"_s
                                                                             : u"noch nicht gesendet"_s;
            m_detailLines->addWidget(new WrappingLabel(names.join(u", "_s) + u": "_s + state, Theme::font(11),
                                                       r.state == HistoryRequest::State::answered ? T::grey : T::warn));
        }
    }
    if (!entry.serviceAnswer.isEmpty()) {
        QString answer = entry.serviceAnswer;
        if (entry.serviceAnswered)
            answer += QLocale(QLocale::German, QLocale::Germany)
                          .toString(entry.serviceAnswered->toLocalTime(), u"' ('dd.MM.yyyy, HH:mm' Uhr)'"_s);
        m_detailLines->addWidget(new WrappingLabel(answer, Theme::font(11), T::grey));
    }
    if (!entry.mediaName().isEmpty()) {
        // Several media: each by name, in the post's order.
        QStringList names;
        for (const HistoryMedium &m : entry.recordedMedia())
            names.append(m.name());
        const QString media = names.size() > 1 ? entry.mediaName() + u": "_s + names.join(u", "_s) : entry.mediaName();
        m_detailLines->addWidget(new WrappingLabel(media, Theme::font(11), T::grey));
        // Each picture's description under the names, by the picture's name.
        for (const HistoryMedium &m : entry.recordedMedia()) {
            if (m.medium.kind != MediaItem::Kind::image || m.medium.altText.trimmed().isEmpty())
                continue;
            const QString text = u"Bildbeschreibung zu "_s + m.name() + u": „"_s + m.medium.altText + u"“"_s;
            auto *description = new WrappingLabel(text, Theme::font(11), T::grey);
            description->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            m_detailLines->addWidget(description);
        }
    }

    Desktop *desktop = m_store.services().desktop;
    for (const HistoryOutcome &outcome : entry.outcomes) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new ResultSymbol(outcome.ok, outcome.error == PostResult::unclearText), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        const auto channel = fromRaw<Channel>(outcome.channel);
        texts->addWidget(new WrappingLabel(channel ? displayName(*channel) : outcome.channel,
                                           Theme::font(12, QFont::DemiBold), T::text));
        if (!outcome.link.isEmpty()) {
            auto *link = new LinkButton(u"Beitrag ansehen"_s);
            link->setFont(Theme::font(11));
            link->setToolTip(outcome.link);
            connect(link, &QAbstractButton::clicked, this, [desktop, address = QUrl(outcome.link)] {
                if (desktop)
                    desktop->openUrl(address);
            });
            texts->addWidget(link);
        } else if (!outcome.error.isEmpty()) {
            auto *error = new WrappingLabel(outcome.error, Theme::font(11), T::grey);
            error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            texts->addWidget(error);
        }
        row->addLayout(texts, 1);
        m_detailLines->addLayout(row);
    }

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto *back = Theme::makeButton(u"Zurück"_s, false);
    connect(back, &QPushButton::clicked, this, &HistorySheet::showList);
    actions->addWidget(back);
    actions->addStretch();
    auto *reuse = Theme::makeButton(u"Wiederverwenden"_s, false);
    connect(reuse, &QPushButton::clicked, this, [this] {
        if (!m_opened)
            return;
        const HistoryEntry entry = *m_opened;
        dismiss();
        m_store.reuse(entry);
    });
    actions->addWidget(reuse);
    if (entry.state == HistoryEntry::State::interrupted) {
        auto *resend = Theme::makeButton(u"Erneut senden"_s, false);
        connect(resend, &QPushButton::clicked, this, [this] {
            if (!m_opened)
                return;
            const QUuid id = m_opened->id;
            dismiss(); // the results sheet follows the answer
            m_store.resendInterrupted(id);
        });
        actions->addWidget(resend);
    }
    if (entry.schedule && !entry.servicePostId.isEmpty() && entry.state == HistoryEntry::State::done) {
        auto *planned = new QHBoxLayout;
        planned->setSpacing(8);
        planned->addStretch();
        auto *lookUp = Theme::makeButton(u"Status abrufen"_s, false);
        connect(lookUp, &QPushButton::clicked, this, [this] {
            if (m_opened)
                m_store.refreshPlanned(m_opened->id);
        });
        planned->addWidget(lookUp);
        auto *takeBack = Theme::makeButton(u"Geplanten Beitrag löschen"_s, false);
        Theme::setDestructiveLook(takeBack);
        connect(takeBack, &QPushButton::clicked, this, &HistorySheet::deletePlanned);
        planned->addWidget(takeBack);
        m_detailLines->addLayout(planned);
    }
    auto *remove = Theme::makeButton(u"Aus dem Verlauf entfernen"_s, false);
    Theme::setDestructiveLook(remove);
    connect(remove, &QPushButton::clicked, this, &HistorySheet::removeOpened);
    m_detailLines->addLayout(actions);
    auto *removeRow = new QHBoxLayout;
    removeRow->addStretch();
    removeRow->addWidget(remove);
    m_detailLines->addLayout(removeRow);
    back->setFocus(Qt::OtherFocusReason);
}

namespace {

// A window-modal alert asking before something cannot be taken back; `act` runs on confirming.
void confirm(QWidget *over, const QString &question, const QString &details, const QString &action,
             std::function<void()> act)
{
    auto *box = new QMessageBox(over);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(question);
    box->setText(question);
    box->setInformativeText(WrappingLabel::breakable(details));
    QPushButton *cancel = box->addButton(u"Abbrechen"_s, QMessageBox::RejectRole);
    QPushButton *confirmed = box->addButton(action, QMessageBox::DestructiveRole);
    Theme::setButtonLook(cancel, false);
    Theme::setDestructiveLook(confirmed);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, over, [box, confirmed, act = std::move(act)] {
        if (box->clickedButton() == confirmed)
            act();
    });
    box->open();
}

} // namespace

void HistorySheet::deletePlanned()
{
    if (!m_opened)
        return;
    const QUuid id = m_opened->id;
    QPointer<HistorySheet> self(this);
    confirm(window(), u"Geplanten Beitrag löschen?"_s,
            u"„"_s + HistoryRow::firstLine(m_opened->caption) + u"“ wird beim Posting-Dienst gelöscht und nicht mehr gesendet."_s,
            u"Löschen"_s, [self, id] {
                if (self)
                    self->m_store.deletePlanned(id);
            });
}

HistoryStore *HistorySheet::history() const
{
    return m_store.services().history;
}

void HistorySheet::removeOpened()
{
    HistoryStore *from = history();
    if (!m_opened || !from)
        return;
    const QUuid id = m_opened->id;
    QPointer<HistorySheet> self(this);
    confirm(window(), u"Aus dem Verlauf entfernen?"_s,
            u"„"_s + HistoryRow::firstLine(m_opened->caption) +
                u"“ verschwindet nur aus dem Verlauf; was gesendet wurde, bleibt online."_s,
            u"Entfernen"_s, [self, id, from] {
                if (!self)
                    return;
                // From the history the entry was shown from, which outlives a switch.
                if (!from->remove(id))
                    self->m_store.report(u"Der Eintrag ließ sich nicht entfernen."_s, PublishStore::StatusKind::error);
                self->showList();
            });
}

} // namespace lumen
