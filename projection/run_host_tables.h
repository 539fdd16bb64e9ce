#pragma once
// The host's tables a projection run needs, checked before it writes
// anything: a table the host's databases lack, or a column the run writes
// (or reads where a missing one would go unnoticed) that its table lacks, is
// named with its database as a failure of the run (core/run_watch.h), which
// then keeps nothing. A run would otherwise find some of them only at its
// first write, naming no database, and read others through look-ups that
// take a value they cannot read as none, giving wrong figures without a word.
namespace tds {

// What the run is asked to do, as far as it decides the tables it uses.
struct RunTableNeeds {
    bool onSpotTable = false;  // tbl_OnSpotTDS is written (on-spot steps, or emptied first)
    bool marchToFeb = false;   // the March-to-February rebuild uses tempProjectionMaster
};

// Notes every table and column the run needs that the host's databases
// lack, one failure each; a database that holds none of the tables of the
// assessment year handed over that the run needs is named once, with that
// year, the tables and the years it holds.
void CheckHostTablesOfRun(const RunTableNeeds& needs);

}  // namespace tds
