#include "QtFormWindow.h"

#include "EventDispatch.h"
#include "Exception.h"
#include "QtControls.h"
#include "QtForm.h"
#include "TForm.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QMoveEvent>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

QSize ClientSizeWithin(QSize outer, QSize frame, QSize client)
{
    if (frame.width() <= 0 && frame.height() <= 0)
        return client; // no frame from the window system: the client area stands in
    return (outer - frame).expandedTo(client);
}

QtFormWidget::QtFormWidget(QPoint topLeft, QSize outer, QSize client)
    : QWidget(nullptr, Qt::Window), outer_(outer), client_(client)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Where the window system draws no frame, the client area is the designed one.
    resize(client);
    move(topLeft); // a top-level position is that of its frame
}

void QtFormWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!fitted_ && outer_.isValid()) {
        fitOuterSize();
        // The window manager may add its frame only after mapping.
        QTimer::singleShot(0, this, [this] { fitOuterSize(); });
    }
}

void QtFormWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A window manager that reparents the window into its frame moves it.
    if (!fitted_ && outer_.isValid() && isVisible())
        fitOuterSize();
}

void QtFormWidget::fitOuterSize()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return; // no frame yet, perhaps not before mapping: keep the designed client area
    fitted_ = true;
    resize(ClientSizeWithin(outer_, frame, client_));
}

namespace {

// Forms are designed at 96 pixels per inch. Where Qt does not scale them (its
// scaling switched off on a screen of more pixels per inch) the fonts, given
// in points, grow with the resolution: the layout grows with them.
double layoutScale(QPoint topLeft)
{
    const QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 1.0;
    return std::max(1.0, screen->logicalDotsPerInch() / 96.0);
}

int scaled(int designed, double scale)
{
    return int(std::lround(designed * scale));
}

// Both edges scaled, so that the gaps between controls grow with them.
QRect rectOf(const TBounds& b, double scale)
{
    const int left = scaled(b.Left, scale);
    const int top = scaled(b.Top, scale);
    return {left, top, scaled(b.Left + b.Width, scale) - left, scaled(b.Top + b.Height, scale) - top};
}

QSize sizeOf(int width, int height, double scale)
{
    return {scaled(width, scale), scaled(height, scale)};
}

} // namespace

QtFormWindow::QtFormWindow(TForm& /*form*/, const TFormDescription& description)
    : QtFormWindow(description, layoutScale(QPoint(description.Bounds.Left, description.Bounds.Top)))
{
}

QtFormWindow::QtFormWindow(const TFormDescription& description, double scale)
    : widget_(std::make_unique<QtFormWidget>(
        QPoint(description.Bounds.Left, description.Bounds.Top),
        sizeOf(description.Bounds.Width, description.Bounds.Height, scale),
        sizeOf(description.ClientWidth, description.ClientHeight, scale)))
{
    widget_->setObjectName(QString::fromStdString(description.Name));
    widget_->setWindowTitle(QString::fromStdString(description.Caption));
    QFont font(QString::fromStdString(description.FontName), description.FontPoints);
    font.setStyleHint(QFont::SansSerif); // where that face is missing, the system's sans
    widget_->setFont(font);

    std::vector<std::pair<int, QWidget*>> tabStops;
    for (const TComponentDescription& component : description.Components) {
        QWidget* made = nullptr;
        const QString text = QString::fromStdString(component.Text);
        switch (component.Kind) {
        case TComponentKind::Label: {
            auto* label = new QLabel(text, widget_.get());
            label->setGeometry(rectOf(component.Bounds, scale));
            // Sized to its text, so that it shows whole in whichever font
            // stands in for the designed one.
            label->resize(label->sizeHint().expandedTo(label->size()));
            controls_[component.Name] = std::make_unique<QtLabel>(label);
            made = label;
            break;
        }
        case TComponentKind::Edit: {
            auto* edit = new QLineEdit(text, widget_.get());
            edit->setGeometry(rectOf(component.Bounds, scale));
            controls_[component.Name] = std::make_unique<QtEdit>(edit);
            made = edit;
            break;
        }
        case TComponentKind::Button: {
            auto* button = new QPushButton(text, widget_.get());
            button->setGeometry(rectOf(component.Bounds, scale));
            button->setAutoDefault(true); // Enter clicks the focused button
            controls_[component.Name] = std::make_unique<QtButton>(button);
            made = button;
            break;
        }
        case TComponentKind::OpenDialog:
        case TComponentKind::SaveDialog:
            continue; // not a widget of the window
        }
        made->setObjectName(QString::fromStdString(component.Name));
        if (component.TabOrder >= 0)
            tabStops.emplace_back(component.TabOrder, made);
        else
            made->setFocusPolicy(Qt::NoFocus);
    }

    std::stable_sort(tabStops.begin(), tabStops.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1].second, tabStops[i].second);
    if (!tabStops.empty())
        tabStops.front().second->setFocus();
}

QtFormWindow::~QtFormWindow()
{
    controls_.clear(); // the wrappers go before the widgets they wrap
}

TControl& QtFormWindow::Control(const std::string& name)
{
    const auto found = controls_.find(name);
    if (found == controls_.end())
        throw Exception("The form has no control " + name);
    return *found->second;
}

void QtFormWindow::SetOnClick(const std::string& name, std::function<void()> handler)
{
    auto* button = dynamic_cast<QtButton*>(&Control(name));
    if (button == nullptr)
        throw Exception("The control " + name + " has no click event");
    // The guard runs inside the slot: an error never unwinds through Qt.
    QObject::connect(button->Native(), &QPushButton::clicked, widget_.get(),
                     [handler = std::move(handler)] { DispatchEvent(handler); });
}

void QtFormWindow::Show()
{
    widget_->show();
}

void QtFormWindow::Close()
{
    widget_->close();
}

std::unique_ptr<TFormWindow> CreateFormWindow(TForm& form, const TFormDescription& description)
{
    return std::make_unique<QtFormWindow>(form, description);
}

QWidget* QtWidgetOf(const TForm& form)
{
    auto* window = dynamic_cast<QtFormWindow*>(form.Window());
    return window != nullptr ? window->Widget() : nullptr;
}
