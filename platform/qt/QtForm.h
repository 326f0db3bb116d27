#pragma once

class QWidget;
class TForm;

// The Qt window of a form: for the Qt backend's own code and its tests.
[[nodiscard]] QWidget* QtWidgetOf(const TForm& form);
