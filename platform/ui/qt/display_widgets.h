#pragma once
// The widgets of the controls that show and take no typing: labels, frames,
// picture boxes and progress bars. Internal to the frontend.
#include <memory>

#include "platform/ui/qt/binding.h"

class QWidget;

namespace tds::ui {
class Label;
class Frame;
class PictureBox;
class ProgressBar;
}  // namespace tds::ui

namespace tds::ui::qt {

std::unique_ptr<Binding> labelBinding(WidgetHost& w, Label& c, QWidget* parent);
// A frame and a picture box hold other controls (the binding's inner widget).
std::unique_ptr<Binding> frameBinding(WidgetHost& w, Frame& c, QWidget* parent);
std::unique_ptr<Binding> pictureBoxBinding(WidgetHost& w, PictureBox& c, QWidget* parent);
std::unique_ptr<Binding> progressBarBinding(WidgetHost& w, ProgressBar& c, QWidget* parent);

}  // namespace tds::ui::qt
