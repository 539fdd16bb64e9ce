#pragma once
// The widgets of the boxes a person types in: text boxes, masked edit boxes
// and rich text boxes. Internal to the frontend.
#include <memory>

#include "platform/ui/qt/binding.h"

class QWidget;

namespace tds::ui {
class TextBox;
class MaskEdBox;
class RichTextBox;
}  // namespace tds::ui

namespace tds::ui::qt {

std::unique_ptr<Binding> textBoxBinding(WidgetHost& w, TextBox& c, QWidget* parent);
std::unique_ptr<Binding> maskEdBoxBinding(WidgetHost& w, MaskEdBox& c, QWidget* parent);
std::unique_ptr<Binding> richTextBoxBinding(WidgetHost& w, RichTextBox& c, QWidget* parent);

}  // namespace tds::ui::qt
