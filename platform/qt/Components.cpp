/*
 * Qt widgets standing in for a set of form controls: speed button, tool bar, image, memo, bevel,
 * status bar and edit. WithTransparentCorner is shared by TSpeedButton::SetGlyph and
 * TImage::SetPicture, and makes every pixel of the bottom-left pixel's colour transparent.
 * TToolBar places its items left to right with a running x offset. TStatusPanel keeps its full
 * text and elides it again on every resize. TEdit keeps the bytes it was given, so an edit the
 * user has not changed hands them back unchanged.
 */
#include "platform/qt/Components.h"

#include "platform/qt/Text.h"

#include <QBitmap>
#include <QContextMenuEvent>
#include <QPainter>
#include <QScrollBar>

namespace kw {

QPixmap WithTransparentCorner(const QPixmap& picture)
{
    if (picture.isNull())
        return picture;
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    // The bottom-left pixel gives the key colour, and only its RGB is compared, so a matching
    // pixel of any alpha becomes fully transparent; converting to ARGB32 first makes every
    // scanline entry a 32-bit QRgb.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFFu) == (key & 0xFFFFFFu))
                line[x] = 0;
        }
    }
    return QPixmap::fromImage(image);
}

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TSpeedButton::SetGlyph(const QPixmap& picture)
{
    const QPixmap glyph = WithTransparentCorner(picture);
    setIcon(QIcon(glyph));
    setIconSize(glyph.size());
}

void TSpeedButton::SetCaption(const QString& caption)
{
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

TToolButton::TToolButton(QWidget* parent, int width) : QWidget(parent)
{
    setFixedWidth(width);
    setFocusPolicy(Qt::NoFocus);
}

TToolBar::TToolBar(QWidget* parent, int height, int buttonHeight)
    : QFrame(parent), buttonHeight_(buttonHeight)
{
    setFixedHeight(height);
    setFocusPolicy(Qt::NoFocus);
}

void TToolBar::AddItem(QWidget* item, int width)
{
    // Items sit 2 pixels down, below the etched lines at rows 0 and 1, and follow each other
    // without gaps: with nextX_ at 0, widths 23 and 23 put items at x 0 and 23 and leave nextX_ at
    // 46.
    item->setGeometry(nextX_, 2, width, buttonHeight_);
    nextX_ += width;
}

void TToolBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // An etched line along the top edge, as a tool bar with a top border draws it.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, width() - 1, 1);
}

TImage::TImage(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TImage::SetPicture(const QPixmap& picture, bool transparent)
{
    setPixmap(transparent ? WithTransparentCorner(picture) : picture);
}

void TImage::contextMenuEvent(QContextMenuEvent* event)
{
    // Only a menu asked for with the mouse pops up; a keyboard request is still accepted, so the
    // event does not travel on to the parent.
    if (popupMenu_ && event->reason() == QContextMenuEvent::Mouse)
        popupMenu_->popup(event->globalPos());
    event->accept();
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
}

void TMemo::AppendLine(const std::string& line)
{
    appendPlainText(ToQString(line));
    // Scrolling to the maximum keeps the newest line in view.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QStringList TMemo::Lines() const
{
    // An empty document would split into one empty string; returning an empty list makes a blank
    // memo hold zero lines.
    if (document()->isEmpty())
        return {};
    return toPlainText().split(QLatin1Char('\n'));
}

TBevel::TBevel(QWidget* parent, bool lowered) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | (lowered ? QFrame::Sunken : QFrame::Raised));
    setLineWidth(1);
    setMidLineWidth(0);
}

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

TStatusPanel* TStatusBar::AddPanel(int width)
{
    auto* panel = new TStatusPanel(this);
    if (width > 0)
        panel->setFixedWidth(width);
    // A fixed-width panel gets stretch 0, and a panel of width 0 or less gets stretch 1, so it
    // takes the space left over.
    addWidget(panel, width > 0 ? 0 : 1);
    return panel;
}

TStatusPanel::TStatusPanel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QSize TStatusPanel::sizeHint() const
{
    // A zero width hint lets the status bar make the panel narrower than its text, and FitText
    // elides the text to match.
    return {0, QLabel::sizeHint().height()};
}

QSize TStatusPanel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void TStatusPanel::SetText(const QString& text)
{
    text_ = text;
    FitText();
}

void TStatusPanel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    FitText();
}

void TStatusPanel::FitText()
{
    // ElideMiddle keeps both the start and the end of the text, and the tool tip below shows it
    // whole only when something was cut.
    const QString shown = fontMetrics().elidedText(text_, Qt::ElideMiddle, contentsRect().width());
    setText(shown);
    // A tool tip that looks like markup would be read as markup: it goes
    // out escaped, so it shows exactly the text.
    setToolTip(shown == text_ ? QString()
                              : QStringLiteral("<p style='white-space:pre'>") + text_.toHtmlEscaped() +
                                    QStringLiteral("</p>"));
}

TLabel::TLabel(QWidget* parent, const QString& caption) : QLabel(caption, parent) {}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

void TEdit::SetText(const std::string& ansi)
{
    setText(ToQString(ansi));
    // What the edit holds, not what it was given: the test in Text() must
    // not depend on how the edit stores its text.
    bytes_ = ansi;
    shown_ = text();
}

std::string TEdit::Text() const
{
    const QString current = text();
    // While the edit still shows what SetText put there, the original bytes come back exactly,
    // even where ToAnsi(ToQString(x)) would differ from x; once the user changes it, the shown
    // text is converted.
    return current == shown_ ? bytes_ : ToAnsi(current);
}

} // namespace kw
