// Where the country data joins the program: loaded at start, the own position.
#include "app/tarvo.h"
#include "log/geometry.h"

void Tarvo::LoadCountryAndPrefixData() { Countries = logbook::LoadCountryData(ShippedFiles); }

bool Tarvo::CountryDataLoaded() const { return Countries.CountryDataLoaded(); }

void Tarvo::ComputeOwnPosition() {
    if (auto pos = logbook::OwnPosition(Countries, Settings.My_Locator, Settings.My_Call)) {
        OwnLatitude = pos->Latitude;
        OwnLongitude = pos->Longitude;
    }
}
