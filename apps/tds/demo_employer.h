#pragma once
// The people of the demo employer: a payroll of any size, made up the same way
// every time. Employee n is the same person whatever the size asked for, so a
// demo of 100 employees is the first 100 of a demo of 10,000.
//
// The employer pays Indian salary structures (basic, dearness allowance, HRA,
// transport, special allowance, LTA, medical reimbursement; provident fund,
// professional tax and TDS deducted), and its people carry the cases a
// payroll office meets: a director above one crore, senior and very senior
// citizens, employees without a valid PAN, joiners (some with income from a
// previous employer), leavers, people retiring within the year, and the usual
// declarations (section 80C savings, mediclaim under section 80D, rent paid,
// interest on a housing loan).
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tds::app {

// The demo's financial year 2015-16 runs from April 2015 to March 2016. The
// payroll has processed its months from April on: nine of them (April to
// December) unless asked otherwise, so January to March are projected.
inline constexpr int kDemoFirstMonth = 201504;
inline constexpr int kDemoYearEnd = 201603;
inline constexpr int kDefaultDemoMonths = 9;

// The month `count` months after `yyyymm` (201512 and 1: 201601).
int demoMonthAfter(int yyyymm, int count = 1);
// The months from `first` to `last`, both counted (201504 to 201603: 12).
int demoMonthsBetween(int first, int last);

// A payroll head of the demo and the head code the income-tax settings map it to.
struct DemoPayHead {
    const char* earningHead;  // the pay head's code; a deduction's column has "D" in front
    const char* alias;
    bool earning;
    const char* tdsCode;
    double monthlyExemption;
    double maximumExemption;
    bool reimbursement;  // paid against bills the employee raises
};
const std::vector<DemoPayHead>& demoPayHeads();
// The column of the monthly pay tables that holds the head.
std::string demoPayColumn(const DemoPayHead& head);

struct DemoDate {
    int year = 0, month = 0, day = 0;  // year 0: no date
};

// A declaration of the year: the head code, the amount declared and the
// amount proved so far, and the employee's words for it.
struct DemoDeclaration {
    std::string headCode;
    double declared = 0;
    double actual = 0;
    std::string remarks;
};

struct DemoEmployee {
    std::string empId, firstName, lastName;
    std::string pan;  // as the office keyed it in, valid or not
    std::string gender;
    DemoDate birth, joining, retirement;  // retirement: the last day on the rolls
    std::string branch, department, grade, designation;
    bool nonMetro = false;  // works outside Delhi, Mumbai, Kolkata and Chennai
    // Without a valid PAN the office has the tax projected at the higher rate.
    bool higherRateWithoutPan = false;
    int firstMonth = kDemoFirstMonth;  // first month (YYYYMM) of the year that pays him
    int lastMonth = kDemoYearEnd;      // last month of the year that pays him
    // The monthly salary structure by pay column (earnings and deductions, TDS aside).
    std::vector<std::pair<std::string, double>> structure;
    double monthlyTds = 0;  // what the payroll deducts each month he is paid
    std::vector<DemoDeclaration> declarations;
    std::vector<std::pair<int, double>> medicalBills;  // month YYYYMM, bills raised
    std::string note;                                  // what makes him a case worth showing, or ""
};

// The first `count` employees of the demo employer, E0001 on, each made as a
// loop reaches him: a demo of any size is written without holding its people
// (every loop over them makes them afresh).
class DemoEmployees {
  public:
    class iterator {
      public:
        using value_type = DemoEmployee;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        const DemoEmployee& operator*() const { return current_; }
        const DemoEmployee* operator->() const { return &current_; }
        iterator& operator++();
        bool operator==(const iterator& other) const { return n_ == other.n_; }

      private:
        friend class DemoEmployees;
        iterator(int n, int count);
        int n_ = 0, count_ = 0;
        DemoEmployee current_;
    };
    explicit DemoEmployees(int count) : count_(count) {}
    iterator begin() const { return iterator(1, count_); }
    iterator end() const { return iterator(count_ + 1, count_); }
    int size() const { return count_; }
    // The first of them (E0001, the director who signs the returns).
    DemoEmployee front() const { return *begin(); }

  private:
    int count_;
};
DemoEmployees demoEmployees(int count);

}  // namespace tds::app
