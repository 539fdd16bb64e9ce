#pragma once
// A plain text table for the terminal.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace tds::app {

// Columns padded to their widest cell, numbers (columns
// marked right) aligned on the right. A table too large to hold is printed
// in two passes over its rows: measure() each row, then printHead() and
// printRow() each row again.
class TextTable {
  public:
    TextTable(std::vector<std::string> headers, std::vector<bool> rightAligned = {})
        : headers_(std::move(headers)), right_(std::move(rightAligned)) {
        right_.resize(headers_.size(), false);
        for (const auto& h : headers_) width_.push_back(h.size());
    }
    // Adds a row that print() shows.
    void add(std::vector<std::string> row) {
        row.resize(headers_.size());
        measure(row);
        rows_.push_back(std::move(row));
    }
    // Makes the columns wide enough for a row printed with printRow().
    void measure(const std::vector<std::string>& row) {
        for (size_t c = 0; c < row.size() && c < width_.size(); ++c)
            width_[c] = std::max(width_[c], row[c].size());
    }
    // The headings, the rule under them and the rows added.
    void print(std::ostream& out) const {
        printHead(out);
        for (const auto& row : rows_) printRow(row, out);
    }
    void printHead(std::ostream& out) const {
        printRow(headers_, out);
        std::vector<std::string> rule;
        for (size_t w : width_) rule.emplace_back(w, '-');
        printRow(rule, out);
    }
    void printRow(std::vector<std::string> cells, std::ostream& out) const {
        cells.resize(headers_.size());
        std::string text = " ";
        for (size_t c = 0; c < cells.size(); ++c) {
            const std::string pad(width_[c] - std::min(width_[c], cells[c].size()), ' ');
            text += " " + (right_[c] ? pad + cells[c] : cells[c] + pad) + " ";
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out << text << "\n";
    }

  private:
    std::vector<std::string> headers_;
    std::vector<bool> right_;
    std::vector<size_t> width_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace tds::app
