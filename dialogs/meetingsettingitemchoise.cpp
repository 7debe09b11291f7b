/*
 * Provides the picker for one kind of library and the check-box rows it lists. MultiTextCheckBox
 * paints its own indicator, a name elided to fit, and one or two right-aligned columns whose width
 * comes from a reference text, so rows given the same references line up. MeetingSettingItemChoise
 * turns LibraryInfo into row data, rebuilds its rows from that data, and flips a row in
 * eventFilter when the row is pressed. On each tick it checks the word limit and the language-pair
 * rule, queues a refused tick to be taken back, and emits the ticked ids and names. The search box
 * holds focus and filters the rows by name; losing focus outside the popup slides the picker out,
 * and slot_hide runs when that animation ends.
 */
#include "meetingsettingitemchoise.h"
#include "ui_meetingsettingitemchoise.h"

#include "common.h"
#include "frame.h"
#include "languageitemdata.h"
#include "meetinglibrary.h"
#include "popup.h"
#include "toastinfodialog3.h"
#include "uikitstyle.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace {

// The rows' look, set once on the list that holds them: a sheet of its own on each of hundreds of rows
// would cost more than the rows themselves.
const QLatin1String kRowStyle(
    "MultiTextCheckBox{font-weight:57;font-size:12px;color:rgb(51, 51, 51);border:none;}"
    "MultiTextCheckBox:disabled{color:rgba(51, 51, 51, 77);}"
    "MultiTextCheckBox::indicator{width:16px;height:16px;}"
    "MultiTextCheckBox::indicator:unchecked{image:url(:/resources/images/checkbox_un.png);}"
    "MultiTextCheckBox::indicator:checked{image:url(:/resources/images/checkbox.png);}"
    "MultiTextCheckBox::indicator:disabled{image:url(:/resources/images/checkbox_disable.png);}");

// Fallback colours for rows whose colour is invalid; ticked rows are filled with
// kTickedBackground.
const QColor kDefaultLeftColor("#303133");
const QColor kDefaultRightColor("#A8ABB2");
const QColor kTickedBackground("#F5F7FA");

// The toasts' widths: Chinese for each rule, one English width for both.
constexpr int kWordLimitToastZh = 195;
constexpr int kLangPairToastZh = 280;
constexpr int kToastEn = 380;
constexpr int kToastHeight = 40;

int advance(const QFontMetrics &metrics, const QString &text)
{
    return metrics.horizontalAdvance(text);
}

// A decimal count as the rows carry it; anything else counts nothing.
int countOf(const QString &text)
{
    // A decimal row count such as "12" gives 12; an empty or non-numeric text gives 0.
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// ---- MultiTextCheckBox ----

MultiTextCheckBox::MultiTextCheckBox(QWidget *parent)
    : QCheckBox(parent)
    , m_leftTextColor(kDefaultLeftColor)
    , m_rightTextColor(kDefaultRightColor)
    , m_leftFont(font())
    , m_rightFont(font())
{
}

// Text and font changes pass true because the size hint depends on them; colour changes only
// repaint.
void MultiTextCheckBox::changed(bool geometry)
{
    if (geometry)
        updateGeometry();
    update();
}

void MultiTextCheckBox::setLeftText(const QString &text)
{
    if (text == m_leftText)
        return;
    m_leftText = text;
    changed(true);
}

void MultiTextCheckBox::setRightText(const QString &text, const QString &reference)
{
    // A change to either the text or its reference changes the column width, so both are compared.
    if (text == m_rightText && reference == m_rightTextReference)
        return;
    m_rightText = text;
    m_rightTextReference = reference;
    changed(true);
}

void MultiTextCheckBox::setRightText2(const QString &text, const QString &reference)
{
    if (text == m_rightText2 && reference == m_rightText2Reference)
        return;
    m_rightText2 = text;
    m_rightText2Reference = reference;
    changed(true);
}

void MultiTextCheckBox::setLeftTextColor(const QColor &color)
{
    if (color == m_leftTextColor)
        return;
    m_leftTextColor = color;
    changed(false);
}

void MultiTextCheckBox::setRightTextColor(const QColor &color)
{
    if (color == m_rightTextColor)
        return;
    m_rightTextColor = color;
    changed(false);
}

void MultiTextCheckBox::setLeftFont(const QFont &font)
{
    // Font setters always refresh, since fonts are not compared first.
    m_leftFont = font;
    changed(true);
}

void MultiTextCheckBox::setRightFont(const QFont &font)
{
    m_rightFont = font;
    changed(true);
}

void MultiTextCheckBox::setShowRightText2(bool show)
{
    if (show == m_showRightText2)
        return;
    m_showRightText2 = show;
    changed(true);
}

QString MultiTextCheckBox::elideText(const QString &text, const QFontMetrics &metrics, int maxWidth)
{
    // A width of zero or less gives an empty text, and so does a width too narrow for the dots
    // alone.
    if (maxWidth <= 0)
        return QString();
    if (advance(metrics, text) <= maxWidth)
        return text;
    const QString dots = QStringLiteral("...");
    const int dotsWidth = advance(metrics, dots);
    if (dotsWidth > maxWidth)
        return QString();
    // Binary search for the longest start whose width plus the dots fits. mid rounds up, so low =
    // mid always moves forward. For example, with 10 characters the first test is the 5-character
    // start.
    int low = 0;
    int high = text.size();
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (advance(metrics, text.left(mid)) + dotsWidth > maxWidth)
            high = mid - 1;
        else
            low = mid;
    }
    // A surrogate pair is never cut in two.
    if (low > 0 && text.at(low - 1).isHighSurrogate())
        --low;
    return text.left(low) + dots;
}

QSize MultiTextCheckBox::indicatorSize() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this).size();
}

MultiTextCheckBox::Areas MultiTextCheckBox::areas() const
{
    const QSize indicator = indicatorSize();
    const int w = width();
    const int h = height();
    const int s = m_spacing;
    Areas a;
    // The indicator sits at kIndicatorX, centred vertically.
    a.indicator = QRect(kIndicatorX, (h - indicator.height()) / 2, indicator.width(), indicator.height());
    const int left = kIndicatorX + indicator.width() - 1 + s;

    const QFontMetrics right(m_rightFont);
    // A column is as wide as the wider of its text and its reference. For example, "12" with
    // reference "1024" takes the width of "1024" and is right-aligned within it.
    const int c1 = qMax(advance(right, m_rightText), advance(right, m_rightTextReference));
    const int c2 = qMax(advance(right, m_rightText2), advance(right, m_rightText2Reference));
    // Columns are laid out from the right edge less one spacing: the first column at the far
    // right, the second to its left.
    const int r = w - s;
    a.right = QRect(r - c1, 0, c1, h);
    int leftEnd = r;
    // The name ends kLeftGap before the leftmost column that takes part; with no first column it
    // runs to r.
    if (secondColumnTakesPart()) {
        a.right2 = QRect(r - c1 - s - c2, 0, c2, h);
        leftEnd = r - c1 - s - c2 - kLeftGap;
    } else if (c1 > 0) {
        leftEnd = r - c1 - kLeftGap;
    }
    // Clamped so that a crowded row gives the name a width of 0, not a negative one.
    a.left = QRect(left, 0, qMax(0, leftEnd - left + 1), h);
    return a;
}

QSize MultiTextCheckBox::sizeHint() const
{
    const QSize indicator = indicatorSize();
    const QFontMetrics left(m_leftFont);
    const QFontMetrics right(m_rightFont);
    const int s = m_spacing;
    // Uses the actual texts, not their references, and counts the second column only when it is
    // set to show.
    int width = indicator.width() + advance(left, m_leftText) + advance(right, m_rightText) + 3 * s;
    if (m_showRightText2)
        width += advance(right, m_rightText2) + s;
    const int height = qMax(indicator.height(), qMax(left.height(), right.height())) + s;
    return QSize(width, height);
}

void MultiTextCheckBox::paintEvent(QPaintEvent *)
{
    ++m_paintCount;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (isChecked()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Ticked rows get a rounded fill, inset by half a pixel so that the antialiased edge stays
        // inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(path, kTickedBackground);
        painter.restore();
    }

    const Areas a = areas();
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = a.indicator;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);

    if (m_leftText.isEmpty()) {
        setToolTip(QString());
    } else {
        // Line breaks become spaces so the name is drawn on one line; the tooltip shows the full
        // name only when the drawn text was elided.
        QString oneLine = m_leftText;
        oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString shown = elideText(oneLine, QFontMetrics(m_leftFont), a.left.width());
        setToolTip(shown != oneLine ? m_leftText : QString());
        painter.setFont(m_leftFont);
        // An invalid colour falls back to the default.
        painter.setPen(m_leftTextColor.isValid() ? m_leftTextColor : kDefaultLeftColor);
        painter.drawText(a.left, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

    painter.setFont(m_rightFont);
    painter.setPen(m_rightTextColor.isValid() ? m_rightTextColor : kDefaultRightColor);
    if (!m_rightText.isEmpty())
        painter.drawText(a.right, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_rightText);
    if (secondColumnTakesPart())
        painter.drawText(a.right2, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_rightText2);
}

// ---- MeetingSettingItemChoise ----

MeetingSettingItemChoise::MeetingSettingItemChoise(QWidget *parent, bool showWordCount)
    : QWidget(parent)
    , ui(new Ui::MeetingSettingItemChoise)
    , m_showWordCount(showWordCount)
{
    // The time taken by the construction is logged when it finishes.
    QElapsedTimer elapsed;
    elapsed.start();
    qInfo() << "MeetingSettingItemChoise::MeetingSettingItemChoise";
    setObjectName("MeetingSettingItemChoise");
    uikit::buildForm(this, ui);
    uikit::setupPopupFrame(this);
    ui->widget->setStyleSheet(uikit::kCardStyle);
    uikit::applyShadow(ui->widget, uikit::ShadowKind::Standard);
    // AlignTop keeps a short list at the top instead of spreading its rows out.
    listLayout()->setAlignment(Qt::AlignTop);
    ui->widgetB1->setStyleSheet(kRowStyle);
    ui->lineEdit_search->addAction(QIcon(":/resources/images/t15search@2x.png"), QLineEdit::LeadingPosition);
    connect(ui->lineEdit_search, &QLineEdit::textChanged, this, &MeetingSettingItemChoise::onSearchTextChanged);
    // The filter receives the search box's focus loss, which eventFilter treats as the picker's
    // own.
    ui->lineEdit_search->installEventFilter(this);
    // The rows take no focus: the search box holds it while the picker is open, and its loss is the picker's.
    setFocusProxy(ui->lineEdit_search);
    resize(kWidth, kHeight);
    qInfo() << "MeetingSettingItemChoise::MeetingSettingItemChoise finished, elapsedTime=" << elapsed.elapsed()
            << " ms";
}

MeetingSettingItemChoise::~MeetingSettingItemChoise()
{
    delete ui;
}

QVBoxLayout *MeetingSettingItemChoise::listLayout() const
{
    return ui->verticalLayoutLangList1;
}

QString MeetingSettingItemChoise::langColumnName(int languageId)
{
    // Linear search by language id: the Chinese name when the UI is Chinese, otherwise the speech
    // language code; an unknown id gives an empty text.
    for (const LanguageItemData &lang : g_langList) {
        if (lang.languageId == languageId)
            return g_languageType == LanguageTypeZh ? lang.langNameZh : lang.speechLanguageCode;
    }
    return QString();
}

MeetingSettingItemData MeetingSettingItemChoise::rowData(const LibraryInfo &info)
{
    const MeetingLibrary library = MeetingLibrary::fromInfo(info);
    MeetingSettingItemData data;
    data.itemId = library.id;
    data.leftItemText = library.name;
    data.right2ItemText = QString::number(library.wordCount);
    data.srcLangId = library.srcLangId;
    data.dstLangId = library.dstLangId;
    data.selected = library.selected;
    // Without a source language, the first column repeats the word count. Otherwise it shows the
    // source name, followed by "/" and the target name when the target id is above 0.
    if (library.srcLangId <= 0) {
        data.rightItemText = data.right2ItemText;
    } else {
        data.rightItemText = langColumnName(library.srcLangId);
        if (library.dstLangId > 0)
            data.rightItemText += "/" + langColumnName(library.dstLangId);
    }
    return data;
}

void MeetingSettingItemChoise::setLibraryItem(const QVector<LibraryInfo> &libraries)
{
    QVector<MeetingSettingItemData> data;
    data.reserve(libraries.size());
    for (const LibraryInfo &library : libraries)
        data.append(rowData(library));

    // The widest texts of the list; a later one replaces the widest only when strictly wider.
    const QFontMetrics metrics(uikit::defaultFont(13));
    QString widestRight;
    QString widestRight2;
    for (const MeetingSettingItemData &d : data) {
        // Starting from an empty text, a later row replaces the widest only when it is strictly
        // wider.
        if (advance(metrics, d.rightItemText) > advance(metrics, widestRight))
            widestRight = d.rightItemText;
        if (advance(metrics, d.right2ItemText) > advance(metrics, widestRight2))
            widestRight2 = d.right2ItemText;
    }
    for (MeetingSettingItemData &d : data) {
        // Every row gets the same references, so the columns line up across the list.
        d.maxRightItemText = widestRight;
        d.maxRight2ItemText = widestRight2;
        qInfo().noquote() << "MeetingSettingItemChoise setLibraryItem, itemId:" + d.itemId
                                 + ", leftItemText:" + d.leftItemText + ", rightItemText:" + d.rightItemText
                                 + ", right2ItemText:" + d.right2ItemText + ", maxRightItemText:" + d.maxRightItemText
                                 + ", maxRight2ItemText:" + d.maxRight2ItemText;
    }
    reloadMeetingSettingItem(data);
}

void MeetingSettingItemChoise::reloadMeetingSettingItem(const QVector<MeetingSettingItemData> &data)
{
    QStringList ids;
    for (const MeetingSettingItemData &d : data)
        ids.append(d.itemId);
    qInfo().noquote() << "MeetingSettingItemChoise reloadMeetingSettingItem, data:" + QString::number(data.size())
                             + ", itemIds:" + ids.join(",");
    // Every old row is dropped and made again, so ticks follow data.selected rather than earlier
    // clicks.
    for (const Item &item : qAsConst(m_items)) {
        listLayout()->removeWidget(item.row);
        item.row->hide();
        item.row->deleteLater();
    }
    // With m_items emptied, addOrUpdateRow creates every row here; repeated ids in the data update
    // the same row, and the last entry wins.
    m_items.clear();
    for (const MeetingSettingItemData &d : data)
        addOrUpdateRow(d);
    if (!data.isEmpty())
        updateListLayout();
    qInfo() << "MeetingSettingItemChoise reloadMeetingSettingItem finished, data:" << data.size();
}

void MeetingSettingItemChoise::updateListLayout()
{
    listLayout()->update();
    ui->widgetB1->updateGeometry();
    ui->scrollArea->updateGeometry();
}

void MeetingSettingItemChoise::addOrUpdateRow(const MeetingSettingItemData &data)
{
    auto it = m_items.find(data.itemId);
    if (it == m_items.end()) {
        // Made without a parent; addWidget below reparents the row to the list's widget.
        auto *row = new MultiTextCheckBox;
        row->setObjectName(data.itemId);
        row->setProperty("itemId", data.itemId);
        row->setCursor(Qt::PointingHandCursor);
        row->setFocusPolicy(Qt::NoFocus);
        row->setFixedSize(kRowWidth, kRowHeight);
        // Presses on the row go to eventFilter, which flips the row itself.
        row->installEventFilter(this);
        listLayout()->addWidget(row);
        // Connected before it is ticked: a row that starts ticked goes through the rules like a click.
        connect(row, &QCheckBox::stateChanged, this, &MeetingSettingItemChoise::onCheckBoxStateChanged);
        it = m_items.insert(data.itemId, Item{data.itemId, row});
    }
    MultiTextCheckBox *row = it->row;
    const QFont font = uikit::defaultFont(13);
    row->setFont(font);
    row->setLeftFont(font);
    row->setRightFont(font);
    row->setLeftText(data.leftItemText);
    row->setRightText(data.rightItemText, data.maxRightItemText);
    row->setRightText2(data.right2ItemText, data.maxRight2ItemText);
    row->setShowRightText2(m_showWordCount);
    row->setProperty("srcLangId", data.srcLangId);
    row->setProperty("dstLangId", data.dstLangId);
    // setChecked emits stateChanged when the state changes, so the rules and s_itemSelected also
    // run during a reload.
    row->setChecked(data.selected);
    row->setEnabled(true);
    if (!row->parent())
        listLayout()->addWidget(row);
    // The layout is refreshed for each row, and once more after a reload.
    updateListLayout();
}

QList<MultiTextCheckBox *> MeetingSettingItemChoise::rows() const
{
    QList<MultiTextCheckBox *> list;
    // Rows are returned in layout order, which is the order of the data.
    for (int i = 0; i < listLayout()->count(); ++i) {
        auto *row = qobject_cast<MultiTextCheckBox *>(listLayout()->itemAt(i)->widget());
        if (row)
            list.append(row);
    }
    return list;
}

MultiTextCheckBox *MeetingSettingItemChoise::row(const QString &itemId) const
{
    const auto it = m_items.constFind(itemId);
    return it == m_items.constEnd() ? nullptr : it->row;
}

// Ids and names are taken in the same layout order, so they pair by position; rows hidden by the
// search still count.
QStringList MeetingSettingItemChoise::checkedItemIds() const
{
    QStringList ids;
    for (const MultiTextCheckBox *row : rows())
        if (row->isChecked())
            ids.append(row->property("itemId").toString());
    return ids;
}

QStringList MeetingSettingItemChoise::checkedItemNames() const
{
    QStringList names;
    for (const MultiTextCheckBox *row : rows())
        if (row->isChecked())
            names.append(row->leftText());
    return names;
}

// Sums the second-column counts of the ticked rows. By the time stateChanged arrives, the row just
// ticked is already included.
int MeetingSettingItemChoise::tickedWordCount() const
{
    int total = 0;
    for (const Item &item : m_items)
        if (item.row->isChecked())
            total += countOf(item.row->rightText2());
    return total;
}

bool MeetingSettingItemChoise::sharesLanguagePair(const MultiTextCheckBox *row) const
{
    // A row without a source language is never held to the pair rule.
    const int src = row->property("srcLangId").toInt();
    if (src <= 0)
        return false;
    const int dst = row->property("dstLangId").toInt();
    // The pair is shared when any other ticked row has the same source and target ids.
    for (const Item &item : m_items) {
        const MultiTextCheckBox *other = item.row;
        if (other != row && other->isChecked() && other->property("srcLangId").toInt() == src
            && other->property("dstLangId").toInt() == dst)
            return true;
    }
    return false;
}

void MeetingSettingItemChoise::refuse(QAbstractButton *row, int widthZh, const QString &text)
{
    // The toast is made once; later refusals resize it for the current width.
    if (!m_toast)
        m_toast = new ToastInfoDialog3(this, widthZh, kToastEn);
    else
        m_toast->resizeByLang(widthZh, kToastEn, kToastHeight);
    m_toast->setText(text);
    m_toast->show();
    // Taken back after this change has been reported: the owner sees the tick, then the set without it.
    QMetaObject::invokeMethod(row, "setChecked", Qt::QueuedConnection, Q_ARG(bool, false));
}

void MeetingSettingItemChoise::onCheckBoxStateChanged(int state)
{
    auto *row = qobject_cast<MultiTextCheckBox *>(sender());
    if (!row)
        return;
    const bool ticked = state == Qt::Checked;
    // For example, with a limit of 100, ticked rows counting 60 and 50 add up to 110, and the new
    // tick is refused.
    if (ticked && tickedWordCount() > m_hotWordLimit) {
        refuse(row, kWordLimitToastZh,
               g_languageType == LanguageTypeEn ? tr("Supports selecting up to %1 trending keywords.").arg(m_hotWordLimit)
                                                : tr("热词支持选择%1条。").arg(m_hotWordLimit));
    }
    if (ticked && sharesLanguagePair(row)) {
        refuse(row, kLangPairToastZh,
               g_languageType == LanguageTypeEn ? tr("Same language pair can only be selected once.")
                                                : tr("同一语种/语种方向，仅可选1个库。"));
    }
    // The focus goes back to the picker, which passes it on to the search box, so the focus-loss
    // handling keeps working.
    setFocus(Qt::OtherFocusReason);
    // Emitted for every change, including a refused tick and the later untick of it.
    emit s_itemSelected(checkedItemIds(), checkedItemNames());
}

void MeetingSettingItemChoise::onSearchTextChanged(const QString &text)
{
    // Case-insensitive match on the full name; an empty search shows every row, and hidden rows
    // keep their tick.
    for (const Item &item : qAsConst(m_items))
        item.row->setVisible(text.isEmpty() || item.row->leftText().contains(text, Qt::CaseInsensitive));
}

void MeetingSettingItemChoise::slot_deleteItem(QString itemId)
{
    qInfo().noquote() << "slot_deleteItem, itemId:" + itemId;
    // An unknown id is ignored; unticking emits s_itemSelected through stateChanged.
    if (MultiTextCheckBox *r = row(itemId))
        r->setChecked(false);
}

void MeetingSettingItemChoise::showRun(const QString &, int)
{
    // Each showing starts scrolled to the top; both arguments are ignored.
    ui->scrollArea->verticalScrollBar()->setValue(0);
    uikit::slideIn(this, m_anchorRect);
}

void MeetingSettingItemChoise::hideRun()
{
    QPropertyAnimation *animation = uikit::slideOut(this, m_anchorRect);
    // The picker is hidden only once the slide-out animation has finished.
    connect(animation, &QPropertyAnimation::finished, this, &MeetingSettingItemChoise::slot_hide);
}

void MeetingSettingItemChoise::slot_hide()
{
    // s_hide comes before hide, and any toast still showing goes with the picker.
    emit s_hide();
    hide();
    if (m_toast && m_toast->isVisible())
        m_toast->hide();
}

bool MeetingSettingItemChoise::eventFilter(QObject *watched, QEvent *event)
{
    if (uikit::isFocusOutOf(watched, event, ui->lineEdit_search))
        focusOutEvent(static_cast<QFocusEvent *>(event));
    // A row flips on the press, wherever it is pressed, and the press goes no further: its release cannot
    // flip it back, and the search box keeps the focus. A double-click's second press is a press too.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto *box = qobject_cast<MultiTextCheckBox *>(watched);
        // Only rows that are this picker's current row for their id are flipped, so a row already
        // dropped by a reload and waiting for deletion is ignored.
        if (box && row(box->property("itemId").toString()) == box) {
            qInfo() << "eventFilter checkBox MouseButtonPress, obj:" << box->objectName();
            // The flip goes through stateChanged to onCheckBoxStateChanged, like any tick.
            box->setChecked(!box->isChecked());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The empty handler leaves the press accepted, so presses on the picker's background do not travel
// on to its parent.
void MeetingSettingItemChoise::mousePressEvent(QMouseEvent *)
{
}

void MeetingSettingItemChoise::keyPressEvent(QKeyEvent *event)
{
    // Keys that hideOnEscape does not handle go to the base handler.
    if (!uikit::hideOnEscape(this, event))
        QWidget::keyPressEvent(event);
}

void MeetingSettingItemChoise::focusInEvent(QFocusEvent *)
{
}

void MeetingSettingItemChoise::focusOutEvent(QFocusEvent *)
{
    // The picker slides out only when focusLeftPopup reports that the focus has left it.
    if (uikit::focusLeftPopup(this))
        hideRun();
}
