#include "CalendarPage.h"

#include "CalendarCard.h"
#include "CalendarDays.h"
#include "CardThumbnails.h"
#include "MonthView.h"
#include "MoveSheet.h"
#include "WeekView.h"
#include "app/CalendarFeed.h"
#include "app/PublishStore.h"
#include "history/HistoryStore.h"
#include "ui/controls/Seg.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/history/HistorySheet.h"
#include "ui/sheets/SheetHost.h"
#include "ui/sheets/SheetPresenter.h"
#include "ui/theme/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QPushButton *smallButton(const QString &text, const QString &name)
{
    auto *button = Theme::makeButton(text, false);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

CalendarPage::CalendarPage(PublishStore &store, SheetHost &sheets, SheetPresenter &presenter, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_sheets(sheets)
    , m_presenter(presenter)
    , m_feed(new CalendarFeed(store, this))
    , m_thumbnails(new CardThumbnails(this))
    , m_title(new QLabel)
    , m_modeSwitch(new Seg)
    , m_customers(new QComboBox)
    , m_views(new QStackedWidget)
    , m_week(new WeekView(*m_thumbnails, store.services().clock))
    , m_weekScroll(new QScrollArea)
    , m_month(new MonthView(*m_thumbnails, store.services().clock))
    , m_note(new WrappingLabel(QString(), Theme::noteFont(), T::grey))
    , m_status(new WrappingLabel(QString(), Theme::noteFont(), T::grey))
{
    CalendarCard::installAccessibility();
    setAutoFillBackground(true);
    setAccessibleName(u"Kalender"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *todayButton = smallButton(u"Heute"_s, u"Heute"_s);
    auto *previous = smallButton(u"‹"_s, u"Zurück"_s);
    auto *next = smallButton(u"›"_s, u"Weiter"_s);
    previous->setFixedWidth(32);
    next->setFixedWidth(32);
    top->addWidget(todayButton);
    top->addWidget(previous);
    top->addWidget(next);
    m_title->setFont(Theme::headerTitleFont());
    Theme::setTextColor(m_title, T::text);
    m_title->setMinimumWidth(60);
    top->addWidget(m_title, 1);
    m_modeSwitch->setOptions({u"Woche"_s, u"Monat"_s});
    m_modeSwitch->setSelectedIndex(0);
    m_modeSwitch->setAccessibleName(u"Ansicht"_s);
    top->addWidget(m_modeSwitch);
    column->addLayout(top);

    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    m_customers->setAccessibleName(u"Kunde"_s);
    m_customers->setFont(Theme::fieldFont());
    m_customers->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    second->addWidget(m_customers);
    second->addStretch(1);
    auto *refresh = smallButton(u"Aktualisieren"_s, u"Aktualisieren"_s);
    auto *close = smallButton(u"Schließen"_s, u"Schließen"_s);
    second->addWidget(refresh);
    second->addWidget(close);
    column->addLayout(second);
    column->addWidget(m_note);
    column->addWidget(m_status);
    m_note->hide();
    m_status->hide();

    // The week: its days' header stays in sight over the scrolling hours.
    auto *weekPage = new QWidget;
    auto *weekColumn = new QVBoxLayout(weekPage);
    weekColumn->setContentsMargins(0, 0, 0, 0);
    weekColumn->setSpacing(0);
    weekColumn->addWidget(m_week->header());
    m_weekScroll->setWidget(m_week);
    m_weekScroll->setWidgetResizable(true);
    m_weekScroll->setFrameShape(QFrame::NoFrame);
    m_weekScroll->setFocusPolicy(Qt::NoFocus);
    m_weekScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_weekScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_weekScroll->viewport()->setAutoFillBackground(false);
    weekColumn->addWidget(m_weekScroll, 1);
    m_views->addWidget(weekPage);
    m_views->addWidget(m_month);
    column->addWidget(m_views, 1);

    connect(todayButton, &QPushButton::clicked, this, &CalendarPage::today);
    connect(previous, &QPushButton::clicked, this, [this] { step(-1); });
    connect(next, &QPushButton::clicked, this, [this] { step(1); });
    connect(m_modeSwitch, &Seg::activated, this, [this](int index) { setMode(index == 0 ? Mode::week : Mode::month); });
    connect(m_customers, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_customers->itemData(index);
        setCustomer(id.isValid() ? std::optional(id.toUuid()) : std::nullopt);
    });
    connect(refresh, &QPushButton::clicked, m_feed, &CalendarFeed::refresh);
    connect(close, &QPushButton::clicked, this, &CalendarPage::closed);
    connect(m_feed, &CalendarFeed::postsChanged, this, &CalendarPage::showPosts);
    connect(m_feed, &CalendarFeed::noteChanged, this, &CalendarPage::updateNote);
    connect(m_feed, &CalendarFeed::loadingChanged, this, &CalendarPage::updateNote);
    connect(&m_store, &PublishStore::profilesChanged, this, [this] {
        fillCustomers();
        showPosts();
    });
    for (CalendarView *view : {static_cast<CalendarView *>(m_week), static_cast<CalendarView *>(m_month)}) {
        connect(view, &CalendarView::moveRequested, this,
                [this](const CalendarPost &post, const QDateTime &when) { move(post, when); });
        connect(view, &CalendarView::moveDialogRequested, this, &CalendarPage::showMoveSheet);
        connect(view, &CalendarView::openRequested, this, &CalendarPage::openPost);
        connect(view, &CalendarView::newPostRequested, this, &CalendarPage::newPostAt);
        connect(view, &CalendarView::followRequested, this, &CalendarPage::showDay);
    }
    connect(m_week, &CalendarView::cardFocused, this, [this](QWidget *card) { m_weekScroll->ensureWidgetVisible(card, 0, 24); });

    fillCustomers();
    showDay(m_store.services().clock().toLocalTime().date());
}

CalendarPage::~CalendarPage() = default;

CalendarView *CalendarPage::currentView() const
{
    return m_mode == Mode::week ? static_cast<CalendarView *>(m_week) : static_cast<CalendarView *>(m_month);
}

QString CalendarPage::note() const
{
    return m_note->isVisibleTo(this) ? m_note->fullText() : QString();
}

QString CalendarPage::status() const
{
    return m_status->isVisibleTo(this) ? m_status->fullText() : QString();
}

void CalendarPage::setMode(Mode mode)
{
    m_modeSwitch->setSelectedIndex(mode == Mode::week ? 0 : 1);
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_views->setCurrentIndex(mode == Mode::week ? 0 : 1);
    showDay(m_day);
}

void CalendarPage::today()
{
    showDay(m_store.services().clock().toLocalTime().date());
}

void CalendarPage::step(int direction)
{
    showDay(m_mode == Mode::week ? m_day.addDays(7 * direction) : m_day.addMonths(direction));
}

void CalendarPage::showDay(QDate day)
{
    m_day = day;
    QDate first;
    int count = 7;
    if (m_mode == Mode::week) {
        first = CalendarDays::mondayOf(day);
        m_title->setText(CalendarDays::weekTitle(first));
        m_week->setDays(first, count);
    } else {
        m_month->setMonth(day);
        first = m_month->firstDay();
        count = m_month->dayCount();
        m_title->setText(CalendarDays::monthTitle(day));
    }
    m_title->setAccessibleName(m_title->text());
    const auto [from, to] = CalendarDays::utcSpan(first, first.addDays(count));
    // The feed answers at once with the history's posts of the span (postsChanged).
    m_feed->setSpan(from, to);
}

void CalendarPage::setCustomer(std::optional<QUuid> customer)
{
    m_customer = std::move(customer);
    const int index = m_customer ? m_customers->findData(*m_customer) : 0;
    m_customers->setCurrentIndex(qMax(0, index));
    showPosts();
}

void CalendarPage::fillCustomers()
{
    const QSignalBlocker quiet(m_customers);
    m_customers->clear();
    m_customers->addItem(u"Alle Kunden"_s);
    for (const Profile &profile : m_store.profiles())
        m_customers->addItem(profile.name, profile.id);
    const int index = m_customer ? m_customers->findData(*m_customer) : 0;
    if (index < 0)
        m_customer.reset();
    m_customers->setCurrentIndex(qMax(0, index));
}

void CalendarPage::showPosts()
{
    QList<CalendarPost> shown;
    for (const CalendarPost &post : m_feed->posts()) {
        if (!m_customer || post.customerId == m_customer)
            shown.append(post);
    }
    CalendarView *view = currentView();
    view->setColors(CustomerColors(m_store.profiles()));
    view->setPosts(shown);
    updateNote();
}

void CalendarPage::updateNote()
{
    QString text = m_feed->note();
    if (m_feed->loading())
        text = text.isEmpty() ? u"Wird geladen …"_s : text + u" Wird geladen …"_s;
    if (text.isEmpty() && m_feed->posts().isEmpty())
        text = m_mode == Mode::week ? u"In dieser Woche ist nichts geplant oder gesendet."_s
                                    : u"In diesem Monat ist nichts geplant oder gesendet."_s;
    m_note->setFullText(text);
    m_note->setVisible(!text.isEmpty());
}

void CalendarPage::setStatus(const QString &text, bool refusal)
{
    m_status->setFullText(text);
    Theme::setTextColor(m_status, refusal ? T::warn : T::grey);
    m_status->setVisible(!text.isEmpty());
}

QCoro::Task<> CalendarPage::move(CalendarPost post, QDateTime whenUtc)
{
    QPointer<CalendarPage> self(this);
    setStatus(u"„"_s + CalendarDays::customerLabel(post) + u"“ wird auf "_s + CalendarDays::dayAndTime(whenUtc) +
                  u" verschoben …"_s,
              false);
    // Built before the co_await: g++ 12 may destroy temporaries of a co_await expression twice, here
    // the copies of the post and the time.
    auto moving = m_feed->move(post, whenUtc);
    const std::optional<QString> refused = co_await std::move(moving);
    if (!self)
        co_return;
    m_week->moveFinished(post);
    m_month->moveFinished(post);
    if (refused) {
        setStatus(*refused, true);
        // The post stays where it was: in sight again when the keyboard had carried it away.
        const QDate day = post.when.toLocalTime().date();
        const CalendarView *view = currentView();
        if (day < view->firstDay() || day >= view->firstDay().addDays(view->dayCount()))
            showDay(day);
    }
    else
        setStatus(u"Verschoben auf "_s + CalendarDays::dayAndTime(whenUtc) + u'.', false);
}

void CalendarPage::showMoveSheet(const CalendarPost &post)
{
    if (!post.movable())
        return;
    auto *sheet = new MoveSheet(post);
    connect(sheet, &MoveSheet::chosenMove, this, [this](const CalendarPost &chosen, const QDateTime &when) {
        currentView()->requestMove(chosen, when);
    });
    m_sheets.present(sheet);
}

void CalendarPage::openPost(const CalendarPost &post)
{
    HistoryStore *history = m_store.services().history;
    const std::optional<HistoryEntry> entry =
        post.entryId && history ? history->entry(*post.entryId) : std::optional<HistoryEntry>();
    if (!entry) {
        setStatus(u"Dieser Beitrag steht nicht im Verlauf dieses Rechners."_s, false);
        return;
    }
    m_store.setShowHistory(true);
    if (auto *sheet = qobject_cast<HistorySheet *>(m_presenter.sheetFor(&PublishStore::showHistory)))
        sheet->open(*entry);
}

void CalendarPage::newPostAt(const QDateTime &whenUtc)
{
    if (whenUtc <= m_store.services().clock().addSecs(60)) {
        setStatus(u"Dieser Zeitpunkt ist vorbei; ein neuer Beitrag lässt sich nur für später planen."_s, true);
        return;
    }
    const std::optional<QUuid> customer = m_customer ? m_customer : m_store.currentID();
    Q_EMIT closed();
    if (customer)
        m_store.select(*customer);
    m_store.setWhen(When::later);
    m_store.setScheduleDate(whenUtc);
}

void CalendarPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Q_EMIT closed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CalendarPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_scrolledOnce) {
        // The working day in sight, not midnight.
        m_scrolledOnce = true;
        m_weekScroll->verticalScrollBar()->setValue(7 * WeekView::hourHeight);
    }
}

} // namespace lumen
