#pragma once
// Where each value of the return lives in the workbook: one map per sheet,
// shared by the code that builds the sheets and the code that checks them, so
// both read and write the same cells.
//
// Sheets, numbered as the template numbers them: 1 is left empty, 2 holds the
// deductor (values in column C), 3 the challans, 4 the deductees (Annexure I)
// and 5 the salary details (Annexure II, fourth quarter only).
namespace tds::ret {

namespace sheet {
inline constexpr int Deductor = 2;
inline constexpr int Challans = 3;
inline constexpr int Deductees = 4;
inline constexpr int Salaries = 5;
}  // namespace sheet

// The deductor sheet: every value in column C, one row each.
namespace deductor {
inline constexpr int ValueCol = 3;  // C
inline constexpr int ReturnPeriod = 9;
inline constexpr int DeductorName = 10;
inline constexpr int Branch = 11;
inline constexpr int Tan = 12;
inline constexpr int Blank13 = 13;
inline constexpr int Pan = 14;
inline constexpr int TdsCircle = 15;
inline constexpr int AddressFirst = 16;  // 16-20: Flat, Premise, Road, Area, Town
inline constexpr int State = 21;
inline constexpr int PinCode = 22;
inline constexpr int Email = 23;
inline constexpr int StdCode = 24;
inline constexpr int Telephone = 25;
inline constexpr int DeductorType = 26;
inline constexpr int ChangeOfTan = 27;
inline constexpr int ResponsibleName = 30;
inline constexpr int ResponsibleDesignation = 31;
inline constexpr int ResponsibleAddressFirst = 32;  // 32-36
inline constexpr int ResponsibleState = 37;
inline constexpr int ResponsiblePinCode = 38;
inline constexpr int ResponsibleEmail = 39;
inline constexpr int ResponsibleStdCode = 40;
inline constexpr int ResponsibleTelephone = 41;
inline constexpr int ChangeOfName = 42;
inline constexpr int Place = 43;
inline constexpr int PaoFirst = 44;  // 44-49: PAO/DDO codes and ministry particulars
inline constexpr int PaoLast = 49;
inline constexpr int MobileNo = 50;
inline constexpr int ResponsiblePan = 51;
inline constexpr int TanRegNo = 53;
inline constexpr int AlternateFirst = 54;  // 54-59
inline constexpr int AccountOffice = 60;
inline constexpr int RegularStatementFiled = 61;
inline constexpr int PreviousReceiptNo = 62;
inline constexpr int LastRow = 62;
}  // namespace deductor

// The challan sheet: row 1 headings, row 2 the model row.
namespace challan {
inline constexpr int Serial = 1;   // A
inline constexpr int Section = 2;  // B: "192", an empty B marks an empty row
inline constexpr int IncomeTax = 3;
inline constexpr int Surcharge = 4;
inline constexpr int Ecess = 5;
inline constexpr int Interest = 6;
inline constexpr int Others = 7;
inline constexpr int Fee234E = 8;
inline constexpr int Gross = 9;             // I
inline constexpr int InstrumentNo = 10;     // J
inline constexpr int BsrCode = 11;          // K
inline constexpr int DepositDate = 12;      // L
inline constexpr int ChallanNo = 13;        // M
inline constexpr int BookEntry = 14;        // N
inline constexpr int MinorHead = 15;        // O
inline constexpr int QuarterInterest = 16;  // P
inline constexpr int QuarterOthers = 17;    // Q
inline constexpr int LastCol = 17;
}  // namespace challan

// The deductee sheet (Annexure I): row 1 headings, row 2 the model row.
namespace deductee {
inline constexpr int ChallanSerial = 1;    // A
inline constexpr int Section = 2;          // B
inline constexpr int Code = 3;             // C
inline constexpr int Pan = 4;              // D
inline constexpr int Name = 5;             // E
inline constexpr int PaymentDate = 6;      // F
inline constexpr int AmountPaid = 7;       // G
inline constexpr int GrossingUp = 9;       // I: left blank in a salary return
inline constexpr int IncomeTax = 10;       // J
inline constexpr int Surcharge = 11;       // K
inline constexpr int Ecess = 12;           // L
inline constexpr int TotalTax = 13;        // M
inline constexpr int DeductionDate = 14;   // N
inline constexpr int Rate = 15;            // O
inline constexpr int Reason = 16;          // P
inline constexpr int Deposited = 18;       // R
inline constexpr int EmployeeSerial = 24;  // X
inline constexpr int LastCol = 24;
}  // namespace deductee

// The salary sheet (Annexure II): rows 1-4 headings, one row per employee from 5.
namespace salary {
inline constexpr int HeaderRows = 4;
inline constexpr int Serial = 1;
inline constexpr int Pan = 2;
inline constexpr int Name = 3;
inline constexpr int LastCol = 91;
}  // namespace salary

}  // namespace tds::ret
