#pragma once
// The web browser a window drives to fill in a page for the person (the
// online challan payment): load an address, read the page's form fields,
// set values, tick radio buttons, choose list options, submit a form, then
// hand the visible browser over to the person.
//
// Loading a page (navigate, submitForm) only starts it: the caller asks
// pageComplete() in a loop, yielding to its own message loop between the
// questions, so the person can still use the window meanwhile. The other calls
// act on the page at once. A call raises vb::VbError when the browser cannot
// be driven: it is gone, a page does not complete within the time limit or
// fails to load, an element has disappeared. After the hand-over the
// component has no way left to drive the browser, and neither has anybody else.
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
    // Closes the browser unless it was handed over.
    virtual ~Browser() = default;
    // Starts loading the address.
    virtual void navigate(const std::string& url) = 0;
    // Whether the page being loaded is complete. When it is not, the call
    // returns after a short pause, so asking in a loop does not spin.
    virtual bool pageComplete() = 0;
    // The input and select elements of the page, in document order.
    virtual std::vector<PageElement> formElements() = 0;
    virtual void setValue(const PageElement& element, const std::string& value) = 0;
    virtual void setChecked(const PageElement& element, bool checked) = 0;
    // Chooses option `index` of a list (-1: none chosen).
    virtual void selectIndex(const PageElement& element, int index) = 0;
    // Sets the value of the first element named `name`; false when there is none.
    virtual bool setValueByName(const std::string& name, const std::string& value) = 0;
    // Submits the form named `name`, starting to load the next page; false
    // when there is no such form.
    virtual bool submitForm(const std::string& name) = 0;
    // Shows the browser and leaves it to the person: it stays open after this
    // object goes, and no way to drive it remains.
    virtual void handOver() = 0;
};

// Makes the browser the windows drive. The default starts Chromium (see
// chromium_browser.h); tests install their own.
using BrowserFactory = std::function<std::unique_ptr<Browser>()>;
std::unique_ptr<Browser> createBrowser();
void setBrowserFactory(BrowserFactory factory);  // empty: the default again

}  // namespace tds::automation
