#include "apps/tds/demo_employer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace tds::app {
namespace {

// The scrambling step of splitmix64: a one-to-one mix of all 64 bits.
std::uint64_t mixBits(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A small generator of numbers seeded by the employee's number, so every
// employee is made the same way whatever the size of the demo. The seed is
// mixed before use: seeds n and n + 1 start far apart, so neighbouring
// employees share no draws.
class Dice {
  public:
    explicit Dice(std::uint64_t seed) : state_(mixBits(seed + 0x1234567ull)) {}
    std::uint64_t next() {  // splitmix64
        return mixBits(state_ += 0x9E3779B97F4A7C15ull);
    }
    int between(int low, int high) {  // both included; `low` when the range is empty
        if (high <= low) return low;
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <class T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[next() % N];
    }

  private:
    std::uint64_t state_;
};

constexpr std::array<const char*, 40> kMaleNames = {
    "Aarav",  "Vikram", "Rohan",    "Farhan", "Arjun",   "Sanjay", "Rahul",  "Amit",
    "Suresh", "Ramesh", "Kiran",    "Nikhil", "Prakash", "Manoj",  "Deepak", "Ajay",
    "Harish", "Imran",  "Gaurav",   "Sachin", "Vivek",   "Anil",   "Mahesh", "Ravi",
    "Sunil",  "Yash",   "Omkar",    "Tejas",  "Aditya",  "Pranav", "Venkat", "Karthik",
    "Abdul",  "Joseph", "Harpreet", "Naveen", "Girish",  "Ashok",  "Mohan",  "Salim"};
constexpr std::array<const char*, 30> kFemaleNames = {
    "Meera",  "Sunita",   "Kavita",   "Ananya",  "Priya",   "Sneha",  "Pooja",   "Neha",
    "Anjali", "Swati",    "Lata",     "Rekha",   "Shalini", "Deepa",  "Nandini", "Asha",
    "Fatima", "Mary",     "Gurpreet", "Lakshmi", "Divya",   "Aparna", "Madhuri", "Shweta",
    "Ritu",   "Vaishali", "Radha",    "Usha",    "Zainab",  "Revathi"};
constexpr std::array<const char*, 40> kSurnames = {
    "Kulkarni", "Deshpande", "Joshi",  "Patwardhan", "Shinde", "Iyer",      "Shaikh",   "Bhosale",
    "Patil",    "Pawar",     "Jadhav", "Gokhale",    "Apte",   "Sharma",    "Verma",    "Gupta",
    "Mehta",    "Shah",      "Nair",   "Menon",      "Reddy",  "Rao",       "Pillai",   "Khan",
    "D'Souza",  "Fernandes", "Singh",  "Gill",       "Chavan", "More",      "Kadam",    "Gaikwad",
    "Naik",     "Sawant",    "Bapat",  "Ranade",     "Karnik", "Mukherjee", "Banerjee", "Das"};

struct Branch {
    const char* code;
    bool metro;
};
constexpr std::array<Branch, 4> kBranches = {Branch{"B01", false}, Branch{"B02", true},
                                             Branch{"B03", true}, Branch{"B04", false}};

struct Grade {
    const char* code;
    int basicLow, basicHigh;  // monthly basic, rupees
    const char* designations[2];
    const char* department;
};
constexpr std::array<Grade, 4> kGrades = {
    Grade{"G1", 12000, 22000, {"D01", "D05"}, "DP01"},   // staff: machinists, supervisors
    Grade{"G2", 22000, 40000, {"D02", "D03"}, "DP02"},   // officers
    Grade{"G3", 40000, 75000, {"D03", "D06"}, "DP03"},   // managers
    Grade{"G4", 75000, 150000, {"D04", "D06"}, "DP04"},  // senior managers
};

double round10(double amount) {
    return std::round(amount / 10) * 10;
}

// A PAN as issued to a person: five letters (the fourth "P", the fifth the
// initial of the surname), four digits and a check letter. The three leading
// letters and the digits are a series number of the employee's own: his
// number spread over the 26^3 x 9999 series numbers by a multiplier prime to
// their count, so no two employees share a PAN and neighbours look unrelated.
std::string personalPan(int n, Dice& dice, const std::string& surname) {
    constexpr std::uint64_t kSeriesNumbers = 17576ull * 9999ull;
    const std::uint64_t series =
        (static_cast<std::uint64_t>(n) * 104729ull + 7919ull) % kSeriesNumbers;
    std::uint64_t letters = series / 9999;
    std::string pan(3, 'A');
    for (int i = 2; i >= 0; --i, letters /= 26) pan[i] = static_cast<char>('A' + letters % 26);
    pan += 'P';
    pan += static_cast<char>(std::toupper(static_cast<unsigned char>(surname[0])));
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(series % 9999) + 1);
    pan += digits;
    pan += static_cast<char>('A' + dice.between(0, 25));
    return pan;
}

// The tax on a year's taxable income in 2015-16, with the education cess:
// the slabs by age, the rebate up to five lakh, the surcharge above one crore.
double estimatedTax(double income, int age) {
    const double exempt = age >= 80 ? 500000 : age >= 60 ? 300000 : 250000;
    double tax = 0;
    if (income > exempt) tax += (std::min(income, 500000.0) - exempt) * 0.10;
    if (income > 500000) tax += (std::min(income, 1000000.0) - std::max(500000.0, exempt)) * 0.20;
    if (income > 1000000) tax += (income - 1000000) * 0.30;
    tax = std::max(0.0, tax);
    if (income <= 500000) tax = std::max(0.0, tax - 2000);
    if (income > 10000000) tax *= 1.12;
    return tax * 1.03;
}

void addStructure(DemoEmployee& e, double basic, double da, double hra, double special, double lta,
                  double medical) {
    const double pf = std::round(std::min(basic + da, 15000.0) * 0.12);
    e.structure = {{"101", basic}, {"102", da},      {"103", hra}, {"104", 1600}, {"105", special},
                   {"106", lta},   {"107", medical}, {"D201", pf}, {"D202", 200}};
}

double structureAmount(const DemoEmployee& e, const std::string& column) {
    for (const auto& [c, amount] : e.structure)
        if (c == column) return amount;
    return 0;
}

// The earnings of a month's salary (deductions aside).
double monthlyGross(const DemoEmployee& e) {
    double gross = 0;
    for (const auto& [column, amount] : e.structure)
        if (column[0] != 'D') gross += amount;
    return gross;
}

// The declarations an employee hands in: savings under 80C, mediclaim, rent
// or a housing loan, as people of that pay and age do.
void addDeclarations(DemoEmployee& e, Dice& dice, int age) {
    const double basic = structureAmount(e, "101");
    auto declare = [&](std::string code, double amount, std::string remarks) {
        amount = round10(amount);
        const double proved = dice.chance(60) ? amount : round10(amount * dice.between(0, 9) / 10);
        e.declarations.push_back({std::move(code), amount, proved, std::move(remarks)});
    };
    if (dice.chance(75)) {
        declare("T14-1-21", std::min(150000.0, basic * dice.between(3, 12) / 10),
                "Life insurance premium");
        if (dice.chance(40))
            declare("T14-1-3", dice.between(2, 10) * 10000, "Public Provident Fund");
        if (dice.chance(25)) declare("T14-1-8", dice.between(1, 5) * 10000, "ELSS mutual fund");
        if (age < 50 && dice.chance(35))
            declare("T14-1-31", dice.between(2, 8) * 10000, "Tuition fees of two children");
    }
    if (age >= 60)
        declare("T11-2(SeniorCitizenMediclaim)", dice.between(15, 30) * 1000,
                "Mediclaim, senior citizen");
    else if (dice.chance(50))
        declare("T11-2(OwnMediclaim)", dice.between(8, 25) * 1000, "Mediclaim, self and family");
    if (age < 60 && dice.chance(20))
        declare("T11-2(OthersMediclaim)", dice.between(10, 30) * 1000, "Mediclaim of parents");
    if (dice.chance(22)) {
        declare("T3", dice.between(60, 250) * 1000, "Interest on housing loan, self-occupied");
        declare("T14-1-11", dice.between(30, 100) * 1000, "Housing loan principal repaid");
    } else if (dice.chance(55)) {
        declare("T2-2-1U", round10(basic * dice.between(25, 60) / 100) * 12, "Rent paid");
    }
}

// What the employee declared under one head, 0 when nothing.
double declared(const DemoEmployee& e, std::string_view headCode) {
    double sum = 0;
    for (const auto& d : e.declarations)
        if (d.headCode == headCode) sum += d.declared;
    return sum;
}

// The payroll's estimate of the year's tax, as an office works it out when it
// sets the monthly TDS: the salary of the months he is paid in the year, less
// the exempt conveyance, medical reimbursement (up to its yearly limit) and
// HRA (against the rent declared), the professional tax, the interest on a
// housing loan, the savings under section 80C and the mediclaim under 80D;
// plus the salary from a previous employer. Without a PAN the tax is at the
// higher rate of 20 %.
double yearlyTaxEstimate(const DemoEmployee& e, int age) {
    const int months = demoMonthsBetween(e.firstMonth, e.lastMonth);
    const double salary = structureAmount(e, "101") + structureAmount(e, "102");
    double income = monthlyGross(e) * months + declared(e, "T2-1-30");

    income -= std::min(structureAmount(e, "104"), 1600.0) * months;
    income -= std::min(structureAmount(e, "107") * months, 15000.0);
    if (const double rent = declared(e, "T2-2-1U") * months / 12; rent > 0)
        income -= std::max(
            0.0, std::min({structureAmount(e, "103") * months, rent - 0.1 * salary * months,
                           (e.nonMetro ? 0.4 : 0.5) * salary * months}));
    income -= structureAmount(e, "D202") * months;
    income -= std::min(declared(e, "T3"), 200000.0);

    double savings = structureAmount(e, "D201") * months;
    for (const auto& d : e.declarations)
        if (d.headCode.rfind("T14-1-", 0) == 0) savings += d.declared;
    income -= std::min(150000.0, savings);
    income -= std::min(declared(e, "T11-2(OwnMediclaim)"), 25000.0) +
              std::min(declared(e, "T11-2(SeniorCitizenMediclaim)"), 30000.0) +
              std::min(declared(e, "T11-2(OthersMediclaim)"), 25000.0);
    income = round10(std::max(0.0, income));

    const double tax = estimatedTax(income, age);
    if (e.higherRateWithoutPan && tax > 0) return income * 0.20;
    return tax;
}

// The case an employee shows: the first few employees show one each, so even
// a small demo has them all; after that they come at fixed steps.
enum class Case { Regular, Crore, Senior, VerySenior, NoPan, Joiner, Leaver };

Case caseOf(int n) {
    if (n == 1) return Case::Crore;
    if (n % 17 == 2) return Case::Senior;
    if (n % 53 == 3) return Case::VerySenior;
    if (n % 11 == 4) return Case::NoPan;
    if (n % 9 == 5) return Case::Joiner;
    if (n % 13 == 6) return Case::Leaver;
    return Case::Regular;
}

// Every step below draws from the employee's own dice in the order the steps
// run, so an employee is the same person whatever else changes.

// His code, gender and name.
void nameEmployee(DemoEmployee& e, int n, Dice& dice) {
    char id[16];
    std::snprintf(id, sizeof id, "E%04d", n);
    e.empId = id;
    const bool female = dice.chance(35);
    e.gender = female ? "F" : "M";
    e.firstName = female ? dice.pick(kFemaleNames) : dice.pick(kMaleNames);
    e.lastName = dice.pick(kSurnames);
}

// His grade (a very senior citizen is a senior manager), branch, department
// and designation; the grade, for his pay.
const Grade& placeEmployee(DemoEmployee& e, Case c, Dice& dice) {
    const int gradeDraw = dice.between(1, 100);
    const std::size_t gradeIndex = c == Case::VerySenior ? 3
                                   : gradeDraw <= 45     ? 0
                                   : gradeDraw <= 75     ? 1
                                   : gradeDraw <= 93     ? 2
                                                         : 3;
    const Grade& grade = kGrades[gradeIndex];
    const Branch& branch = c == Case::Crore ? kBranches[1] : dice.pick(kBranches);
    e.branch = branch.code;
    e.nonMetro = !branch.metro;
    e.grade = grade.code;
    e.department = grade.department;
    e.designation = grade.designations[dice.between(0, 1)];
    return grade;
}

// His birth, and his retirement at 58 (seniors stay on as advisors without a
// retirement date): one who retires within the year is paid up to that month.
void setAge(DemoEmployee& e, Case c, Dice& dice) {
    if (c == Case::Senior) {
        e.birth = {dice.between(1946, 1955), dice.between(1, 12), dice.between(1, 28)};
        e.note = "senior citizen";
    } else if (c == Case::VerySenior) {
        e.birth = {dice.between(1929, 1935), dice.between(1, 12), dice.between(1, 28)};
        e.designation = "D07";  // advisor
        e.note = "very senior citizen";
    } else {
        e.birth = {dice.between(1958, 1992), dice.between(1, 12), dice.between(1, 28)};
    }
    if (c != Case::Senior && c != Case::VerySenior)
        e.retirement = {e.birth.year + 58, e.birth.month, e.birth.day};
    const int retiredIn = e.retirement.year * 100 + e.retirement.month;
    if (e.retirement.year && retiredIn <= kDemoYearEnd) {
        e.lastMonth = retiredIn;
        e.note = "retires within the year";
    }
}

// When he joined, and for a joiner or a leaver the months of the year that pay him.
void setService(DemoEmployee& e, Case c, Dice& dice) {
    e.joining = {dice.between(std::max(1990, e.birth.year + 21), 2014), dice.between(1, 12),
                 dice.between(1, 28)};
    if (c == Case::Joiner) {
        e.joining = {2015, dice.between(6, 11), dice.between(1, 28)};
        e.firstMonth = 201500 + e.joining.month;
        e.note = "joined in the year";
    } else if (c == Case::Leaver) {
        const int month = dice.between(5, 11);
        e.retirement = {2015, month, month == 6 || month == 9 || month == 11 ? 30 : 31};
        e.lastMonth = 201500 + month;
        e.note = "left in the year";
    }
}

// His PAN, or for one without a valid PAN what the office keyed in.
void setPan(DemoEmployee& e, int n, Case c, Dice& dice) {
    e.pan = personalPan(n, dice, e.lastName);
    if (c != Case::NoPan) return;
    constexpr std::array<const char*, 4> kNoPan = {"", "PANNOTAVBL", "PANAPPLIED", ""};
    const char* pan = kNoPan[static_cast<std::size_t>(n / 11) % kNoPan.size()];
    // Some offices key in a PAN with a letter short.
    e.pan = (n / 11) % 3 == 2 ? e.pan.substr(0, 9) : pan;
    e.note = "no valid PAN";
    e.higherRateWithoutPan = true;
}

// The director above one crore, who signs the returns: his own particulars and pay.
void makeDirector(DemoEmployee& e, int n, Dice& dice) {
    e.grade = "G5";
    e.designation = "D08";  // director
    e.department = "DP04";
    e.firstName = "Rajendra";
    e.lastName = "Mahajan";
    e.gender = "M";
    e.pan = personalPan(n, dice, e.lastName);
    e.birth = {1964, 8, 19};
    e.joining = {2001, 4, 1};
    e.retirement = {};
    addStructure(e, 500000, 0, 250000, 220000, 41670, 1250);
    e.note = "director, above one crore";
}

// His monthly pay by his grade and branch: dearness allowance in the lower
// grades, HRA by a metro or not, LTA and medical from officers up.
void setPay(DemoEmployee& e, const Grade& grade, Dice& dice) {
    const double basic = round10(dice.between(grade.basicLow, grade.basicHigh));
    const double da = grade.code[1] <= '2' ? round10(basic * 0.2) : 0;
    const double hra = round10((basic + da) * (e.nonMetro ? 0.4 : 0.5));
    const double special = round10(basic * dice.between(15, 80) / 100);
    const double lta = grade.code[1] >= '2' ? round10(basic / 12) : 0;
    const double medical = grade.code[1] >= '2' ? 1250 : 0;
    addStructure(e, basic, da, hra, special, lta, medical);
}

// A joiner who worked elsewhere from April until he joined: that salary and
// its TDS, as he declares them.
void addPreviousEmployer(DemoEmployee& e, Dice& dice, int age) {
    const int monthsBefore = e.joining.month - 4;
    const double income = round10(monthlyGross(e) * monthsBefore * dice.between(80, 110) / 100);
    e.declarations.push_back({"T2-1-30", income, income, "Salary from the previous employer"});
    const double tds =
        round10(estimatedTax(income * 12 / std::max(1, monthsBefore), age) * monthsBefore / 12);
    e.declarations.push_back({"T2-1-30TDS", tds, tds, "TDS by the previous employer"});
    e.note += ", previous employer";
}

// Medical bills once a quarter, in the months he is paid.
void addMedicalBills(DemoEmployee& e, Dice& dice) {
    for (int month = kDemoFirstMonth; month <= e.lastMonth; month = demoMonthAfter(month, 3))
        if (month >= e.firstMonth) e.medicalBills.push_back({month, dice.between(8, 50) * 100});
}

// The payroll spreads its estimate of the year's tax over the months it pays
// him, some offices a little less, a few a little more.
void setMonthlyTds(DemoEmployee& e, Dice& dice, int age) {
    const double tax = yearlyTaxEstimate(e, age) - declared(e, "T2-1-30TDS");
    const int months = demoMonthsBetween(e.firstMonth, e.lastMonth);
    e.monthlyTds = round10(std::max(0.0, tax) / months * dice.between(92, 102) / 100);
}

DemoEmployee makeEmployee(int n) {
    Dice dice(static_cast<std::uint64_t>(n));
    DemoEmployee e;
    nameEmployee(e, n, dice);
    const Case c = caseOf(n);
    const Grade& grade = placeEmployee(e, c, dice);
    setAge(e, c, dice);
    setService(e, c, dice);
    setPan(e, n, c, dice);
    if (c == Case::Crore)
        makeDirector(e, n, dice);
    else
        setPay(e, grade, dice);
    const int age = 2016 - e.birth.year;  // on 31 March 2016, near enough for the payroll
    addDeclarations(e, dice, age);
    if (c == Case::Joiner && dice.chance(60)) addPreviousEmployer(e, dice, age);
    if (structureAmount(e, "107") > 0 && dice.chance(40)) addMedicalBills(e, dice);
    setMonthlyTds(e, dice, age);
    return e;
}

}  // namespace

const std::vector<DemoPayHead>& demoPayHeads() {
    // The transport allowance was exempt up to Rs 1,600 a month in 2015-16;
    // medical reimbursement up to Rs 15,000 a year against bills.
    static const std::vector<DemoPayHead> heads = {
        {"101", "Basic Salary", true, "T2-1-1", 0, 0, false},
        {"102", "Dearness Allowance", true, "T2-1-2", 0, 0, false},
        {"103", "House Rent Allowance", true, "T2-2-1", 0, 0, false},
        {"104", "Conveyance Allowance", true, "T2-2-25", 1600, 19200, false},
        {"105", "Special Allowance", true, "T2-2-3", 0, 0, false},
        {"106", "Leave Travel Allowance", true, "T2-3-30", 0, 0, false},
        {"107", "Medical Reimbursement", true, "T2-3-32", 1250, 15000, true},
        {"201", "Provident Fund", false, "T14-1-1", 0, 0, false},
        {"202", "Professional Tax", false, "T2-5-3", 0, 0, false},
        {"T30", "TDS", false, "T30", 0, 0, false},
    };
    return heads;
}

int demoMonthAfter(int yyyymm, int count) {
    const int index = (yyyymm / 100) * 12 + yyyymm % 100 - 1 + count;
    return (index / 12) * 100 + index % 12 + 1;
}

int demoMonthsBetween(int first, int last) {
    return (last / 100 - first / 100) * 12 + last % 100 - first % 100 + 1;
}

std::string demoPayColumn(const DemoPayHead& head) {
    return head.earning ? head.earningHead : std::string("D") + head.earningHead;
}

DemoEmployees::iterator::iterator(int n, int count) : n_(n), count_(count) {
    if (n_ <= count_) current_ = makeEmployee(n_);
}

DemoEmployees::iterator& DemoEmployees::iterator::operator++() {
    if (++n_ <= count_) current_ = makeEmployee(n_);
    return *this;
}

DemoEmployees demoEmployees(int count) {
    return DemoEmployees(std::max(0, count));
}

}  // namespace tds::app
