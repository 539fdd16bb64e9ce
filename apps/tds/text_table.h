#pragma once
// A plain text table for the terminal.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace tds::app {

// Columns padded to their widest cell, numbers (columns
// marked right) aligned on the right.
class TextTable {
  public:
    TextTable(std::vector<std::string> headers, std::vector<bool> rightAligned = {})
        : headers_(std::move(headers)), right_(std::move(rightAligned)) {
        right_.resize(headers_.size(), false);
    }
    void add(std::vector<std::string> row) {
        row.resize(headers_.size());
        rows_.push_back(std::move(row));
    }
    void print(std::ostream& out) const {
        std::vector<size_t> width(headers_.size());
        for (size_t c = 0; c < headers_.size(); ++c) {
            width[c] = headers_[c].size();
            for (const auto& row : rows_) width[c] = std::max(width[c], row[c].size());
        }
        auto line = [&](const std::vector<std::string>& cells) {
            std::string text = " ";
            for (size_t c = 0; c < cells.size(); ++c) {
                const std::string pad(width[c] - cells[c].size(), ' ');
                text += " " + (right_[c] ? pad + cells[c] : cells[c] + pad) + " ";
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            out << text << "\n";
        };
        line(headers_);
        std::vector<std::string> rule;
        for (size_t w : width) rule.emplace_back(w, '-');
        line(rule);
        for (const auto& row : rows_) line(row);
    }

  private:
    std::vector<std::string> headers_;
    std::vector<bool> right_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace tds::app
