#pragma once
// ConfigHandOver: where the settings pages hand in their sections of the configuration file being
// saved. The main window implements it; a page sees only this interface, so pages and their tests
// need nothing of the window. Each call replaces the text held before for that section; the text is
// indented JSON of one object (the saver keeps a section only if it parses as an object).

#include <QByteArray>

class ConfigHandOver
{
public:
    virtual void GetBasicSettingConfig(QByteArray json) = 0;    // section "A"
    virtual void GetBikeAssistanceConfig(QByteArray json) = 0;  // section "B"
    virtual void GetRidingFeelingConfig(QByteArray json) = 0;   // section "C"

protected:
    ~ConfigHandOver() = default;
};
