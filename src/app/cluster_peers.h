// The program as the cluster sees it: the log's worked-before check and the
// country data, the radio and fldigi for tuning, the contact entry, and the
// configuration store for the window's own values.
#pragma once

#include "app/tarvo.h"
#include "cluster/cluster_seams.h"

namespace app {

class ClusterPeers : public cluster::SpotLog,
                     public cluster::SpotRadio,
                     public cluster::SpotFldigi,
                     public cluster::SpotEntry,
                     public cluster::WindowStore {
public:
    explicit ClusterPeers(Tarvo& app) : app_(app) {}
    cluster::ClusterSeams Seams() {
        return cluster::ClusterSeams{app_.Settings, app_.Jobs, *this, *this, *this, *this, *this};
    }

    logbook::CheckCallResult CheckCall(const std::string& call, const std::string& band,
                                       const std::string& mode) override;
    const logbook::CountryData* Countries() const override;
    logbook::LatLon OwnPosition() const override { return app_.OwnPosition; }

    bool Connected() const override;
    void TuneRadio(const std::string& mhz, int mode) override;
    double FrequencyKHz() const override;
    int ModeClass() const override;

    bool FldigiActive() const override;
    void FldigiSetFrequency(double hz) override;
    void SetFldigiMode(const std::string& mode) override;

    cluster::EntrySpot Current() const override;
    void PickUpWord(const std::string& word) override;
    void FocusMainWindow() override;

    bool GetBoolean(const std::string& key, bool def) const override;
    void SetBoolean(const std::string& key, bool value) override;
    int GetInteger(const std::string& key, int def) const override;
    void SetInteger(const std::string& key, int value) override;
    void RestoreWindowPos(ui::Form& form, const std::string& key) const override;
    void SaveWindowPos(const ui::Form& form, const std::string& key) override;

private:
    Tarvo& app_;
};

}  // namespace app
