// The global database: db/global.xml, every CSV table and db/vip.xml, read
// once by the table-loading worker.

#include "app/AppDelegate.h"
#include "base/XmlParse.h"
#include "tables/AttributeContent.h"

namespace Tessarine {

namespace globaldatabase_detail {

const char kGlobalXmlPath[] = "db/global.xml";
const char kVipXmlPath[] = "db/vip.xml";

}  // namespace globaldatabase_detail

void AttributeContent::initGlobalDatabase() {
    using namespace globaldatabase_detail;
    if (globalDatabaseLoaded.load(std::memory_order_acquire)) return;
    // Only one run fills the tables; a worker that starts while another is
    // filling returns at once and never sees them half filled.
    bool expected = false;
    if (!globalDatabaseTaken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return;
    if (globalDatabaseLoaded.load(std::memory_order_acquire)) {
        globalDatabaseTaken.store(false, std::memory_order_release);
        return;
    }

    kdx_singlebyte::XmlParse doc;
    if (!LoadXmlFromFile(doc, kGlobalXmlPath, false, true)) {
        // Nothing was touched; the next worker tries again.
        globalDatabaseTaken.store(false, std::memory_order_release);
        return;
    }

    LoadGlobalXmlLists(doc);
    LoadItemForgeData();
    LoadSceneRandCoordinate();
    LoadForgeCsvTables();
    LoadCsvTablesBeforeVip();
    LoadVipCsvTables();
    LoadCsvTablesAfterVip();
    LoadGuildSkillAtt();
    LoadMagicEquipForgeData();

    doc.Clear();
    if (LoadXmlFromFile(doc, kVipXmlPath, false, true)) LoadVipXmlLists(doc);

    // Published only now, so a reader that sees the flag sees every table.
    // The taken flag stays set: the database is never read again.
    globalDatabaseLoaded.store(true, std::memory_order_release);
}

}  // namespace Tessarine
