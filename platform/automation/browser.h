#pragma once
// The web browser a window drives to fill in a page for the person (the
// online challan payment): load an address, read the page's form fields,
// set values, tick radio buttons, choose list options, submit a form, then
// hand the visible browser over to the person.
//
// Each call returns when the page is loaded (or raises vb::VbError when it
// cannot be driven: the browser is gone, a page never completes, an element
// has disappeared). The component never drives a browser it handed over.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tds::automation {

// One input or select element of the loaded page.
struct PageElement {
    std::string ref;       // the browser's handle of the element
    std::string nodeName;  // "INPUT", "SELECT"
    std::string type;      // "text", "radio", "hidden", "select-one" ...
    std::string name;
    std::string value;
    std::vector<std::string> options;  // the option texts of a list
};

class Browser {
  public:
    virtual ~Browser() = default;
    // Loads the address and returns once the page is complete.
    virtual void navigate(const std::string& url) = 0;
    // The input and select elements of the page, in document order.
    virtual std::vector<PageElement> formElements() = 0;
    virtual void setValue(const PageElement& element, const std::string& value) = 0;
    virtual void setChecked(const PageElement& element, bool checked) = 0;
    // Chooses option `index` of a list (-1: none chosen).
    virtual void selectIndex(const PageElement& element, int index) = 0;
    // Sets the value of the first element named `name`; false when there is none.
    virtual bool setValueByName(const std::string& name, const std::string& value) = 0;
    // Submits the form named `name` and returns once the next page is
    // complete; false when there is no such form.
    virtual bool submitForm(const std::string& name) = 0;
    // Makes the browser visible and leaves it to the person: it stays open
    // after this object goes.
    virtual void handOver() = 0;
};

// Makes the browser the windows drive. The default starts Chromium through
// chromium-driver; tests install their own.
using BrowserFactory = std::function<std::unique_ptr<Browser>()>;
std::unique_ptr<Browser> createBrowser();
void setBrowserFactory(BrowserFactory factory);  // empty: the default again

}  // namespace tds::automation
