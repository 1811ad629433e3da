/*
 * Looks up the fixed explanation of an active error by its number. Three constant tables, for the
 * controller, the "VELK" edition and the battery, share one row type and one search, and each has
 * its own public function, so the caller decides which meaning a number gets. The rows hold only
 * integers and pointers to literals, so they need no setup at run time, and a returned row stays
 * valid for the whole run and is not the caller's to free.
 */
#include "ServiceErrorTables.h"

#include <iterator>

namespace ServiceErrorTables {
namespace {

// Controller error word: code | name | releasing condition | handling advice.
// Codes 25, 26, 28 and 30 have no row.
const ErrorText controllerErrors[] = {
    {1, "HWOCBrake", "Restart the system", "Please return the controller to service unit"},
    {2, "Battery Over Current", "Restart the system and current flow is in normal condition",
     "Please check battery cable and connector to see if there is abnomal and short-circuit condition"},
    {3, "Phase Over Current", "Restart the system and current flow is in normal condition",
     "Please check motor cable and connector to see if there is abnomal and short-circuit condition"},
    {4, "Over Voltage", "Voltage in normal condition", "Please check battery voltage"},
    {5, "Hall Sensor Error", "Restart the syetem",
     "a. Please check motor cable and connector to see if connection is fine or short-circuit condition\r\n"
     "b. Please check hall sensor in the motor"},
    {6, "Turn Block", "Bike speed is Zero and stop pedalling for 3s",
     "a. Please check motor and wheel if it is blocked\r\nb. Please check motor cable connection is fine\r\n"
     "c. Please check torque sensor connection is fine"},
    {7, "T.S Over Limit", "Restart the syetem",
     "a. Please check torque sensor connection is fineb.Please check torque sensor status"},
    {8, "T.S Under Limit", "Restart the syetem",
     "a. Please check torque sensor connection is fine\r\nb.Please check torque sensor status"},
    {9, "Throttle Over Limit", "Restart the syetem",
     "a. Please check throttle connection is fine\r\nb.Please check throttle status"},
    {10, "Throttle Under Limit", "Restart the syetem",
     "a. Please check throttle connection is fine\r\nb.Please check throttle status"},
    {11, "Mosfet Over Temperature", "Wait until temperature back to nornal", ""},
    {12, "Motor Over Temperature", "Wait until temperature back to nornal",
     "a. Please check motor cable connection is fine\r\nb. Please check NTC status"},
    {13, "Under Voltage", "Wait until voltage back to normal",
     "a. Please recharge the battery\r\nb. Please check battery status"},
    {14, "Regeneration Error", "Stop the bike completely and restart the system",
     "Please return to service unit if error continue"},
    {15, "Turn On While Drive", "Stop the bike completely and hold up for 3 seconds", ""},
    {16, "Crank Over Speed", "", ""},
    {17, "BMS Time Out", "Read messages from BMS", "Please check connection between battery and controller"},
    {18, "Found BMS Error", "No error message from BMS", "None"},
    {19, "Battery Full", "Until battery SOC is lower than setting", ""},
    {20, "Driving cmd timeout", "", ""},
    {21, "Constant TS Voltage Error", "Restart the syetem ",
     "a.Please check torque sensor connection is fine\r\nb.Please check torque sensor status"},
    {22, "EEPROM_Error", "Restart the syetem ",
     "a. Please repeat to read EEPROM for a few times\r\nb. Please return the controller to service unit"},
    {23, "Brake Over Limit", "Restart the syetem ",
     "a.Please check brake connection is fine\r\nb.Please check brake status"},
    {24, "Brake Under Limit", "Restart the syetem ",
     "a.Please check brake connection is fine\r\nb.Please check brake status"},
    {27, "LED detection", "Restart the syetem ",
     "a. Please re-power the light for a few times\r\nb.Please check light status"},
    {29, "Motor NTC Short", "Restart the syetem ",
     "a. Please check motor cable connection is fine\r\nb.Please check motor status"},
    {31, "FW Update Error", "Updating FW successfully",
     "a. Please repeat update firmware for a few times\r\nb. Please return the controller to service unit"},
};

// The "VELK" edition's controller: names only.
const ErrorText editionErrors[] = {
    {0, "No error", "", ""},
    {2, "Batt Over Current", "", ""},
    {3, "Iph Over Current", "", ""},
    {4, "Batt Over Voltage", "", ""},
    {5, "Hall Sensor Error", "", ""},
    {6, "Turn Block Error", "", ""},
    {10, "IoT Driving command timeout", "", ""},
    {11, "Mosfet Over Temp", "", ""},
    {12, "Motor Over Temp", "", ""},
    {13, "Under Voltage", "", ""},
    {14, "Regen Error", "", ""},
    {15, "Turn On While Drive", "", ""},
    {17, "BMS Time Out", "", ""},
    {22, "EEPROM Error", "", ""},
    {29, "Battery Latch Error", "", ""},
    {30, "Tail Light Broken", "", ""},
    {31, "FW Update Error", "", ""},
};

// Battery fault word: bit | name. Bit 11 has no row.
const ErrorText batteryFaults[] = {
    {0, "Over discharge current", "", ""},
    {1, "Discharge short current", "", ""},
    {2, "Over voltage", "", ""},
    {3, "Under voltage", "", ""},
    {4, "Over charge current", "", ""},
    {5, "Discharge Over temperature", "", ""},
    {6, "Discharge Under temperature", "", ""},
    {7, "Charge Over temperature", "", ""},
    {8, "Charge Under temperature", "", ""},
    {9, "MOS Over temperature", "", ""},
    {10, "AFE Fail", "", ""},
    {12, "OVP_PF", "", ""},
    {13, "UVP_PF", "", ""},
    {14, "DVP_PF", "", ""},
    {15, "MOS_PF", "", ""},
};

// Taking the array by reference lets the compiler deduce its length, so a table can grow without a
// count or an end marker to maintain. The search compares the code field and not the position,
// because the tables have gaps: controller code 27 sits at index 24. If a code were entered twice,
// the first row would win.
template <size_t N> const ErrorText *find(const ErrorText (&table)[N], int code)
{
    // The loop variable must stay a reference: its address is returned, and the address of a copy
    // would dangle once the loop ends.
    for (const ErrorText &row : table)
        if (row.code == code)
            return &row;
    // Null means that there is no row at all. A row with empty texts is a different case:
    // controller code 16 has a name but no condition or advice.
    return nullptr;
}

} // namespace

// Expects the bit's number, not its value in the error word. With only bit 4 set the word is 16:
// passing 4 finds "Over Voltage", while passing 16 would find "Crank Over Speed".
const ErrorText *ControllerError(int code) { return find(controllerErrors, code); }
// The numbers are not interchangeable with the controller table's: 10 is "IoT Driving command
// timeout" here but "Throttle Under Limit" there, and 0 has a row only here. Condition and advice
// are empty strings, not null pointers.
const ErrorText *EditionError(int code) { return find(editionErrors, code); }
// Bits count from 0, and bit 0 is a real fault, not "no error". A fault word of 0x0805 has bits 0,
// 2 and 11 set: the first two find "Over discharge current" and "Over voltage", the third returns
// null.
const ErrorText *BatteryFault(int bit) { return find(batteryFaults, bit); }

} // namespace ServiceErrorTables
