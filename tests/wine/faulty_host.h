// The fixture of the tests of the rotation under hosts, disks and programs
// that fail as full disks, file scanners, network shares and hosts do, and
// the audit of what must hold after every save whatever they did.
#pragma once

#include <ctype.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/wine/real_module.h"

// What an audit carries from one save to the next.
struct AuditState {
    // The rotating saves whole on disk at the last audit, by the order in
    // which the host wrote them.
    std::map<std::string, uint32_t> Whole;
    // A fault that may leave files outside the rotation is at work: a
    // save's companions may be outside it, no more.
    bool CauseLasts = false;
    // The fixed-name save may not have come within the last interval: the
    // module has just started, and its fixed-name save starts later.
    bool JustStarted = true;
    // The host may be asked to write over a whole save: the oldest is held
    // by another program or a listing fails (and the module cannot tell
    // what is on disk), or the flight just changed shape (a smaller one
    // loaded, a companion no longer written), which the module cannot tell
    // from a save cut short until the host has written it twice alike.
    bool MayAskOverWhole = false;
    size_t CallsAudited = 0;
};

class FaultyHost : public RealModule {
protected:
    // A fresh root for generation, airborne, with "Files" and "Interval" as
    // given (and a fixed-name save of title keep on the same interval, a
    // title that needs nothing made safe), started and ticked once; the
    // flight folder.
    std::string Flying(StandinGeneration generation, uint32_t files, uint32_t interval,
                       const std::string& keep = "")
    {
        folder_ = FreshRootFor(generation);
        files_ = files;
        intervalMs_ = interval * 1000;
        keep_ = keep;
        WriteSetting("User", "Files", std::to_string(files).c_str());
        WriteSetting("User", "Interval", std::to_string(interval).c_str());
        if (!keep.empty()) {
            WriteSetting("User", "AlsoSave", keep.c_str());
            WriteSetting("User", "AlsoInterval", std::to_string(interval).c_str());
        }
        Airborne();
        Start(generation);
        StandinTick(1000);
        return folder_;
    }

    // A folder of the root that is not the flight folder, made; for a host
    // set up to save there.
    std::string ElsewhereFolder() const
    {
        const std::string folder = root_ + "ELSEWHERE\\";
        CreateDirectoryA(folder.substr(0, folder.size() - 1).c_str(), nullptr);
        return folder;
    }

    // The host stops and starts again, as when the pilot restarts it, with
    // "Files" as given (0: as it was).
    void Restart(uint32_t files = 0)
    {
        StandinDeinit();
        StandinUnload();
        if (files != 0) {
            files_ = files;
            WriteSetting("User", "Files", std::to_string(files).c_str());
        }
        ASSERT_TRUE(StandinLoad());
        StandinInit();
        StandinTick(1000);
    }

    // Ticks of a second until the next rotating save, for an interval and a
    // second at most: its name, or "" when none came. A save left by a long
    // jump never came back into the module; the host's loop goes on with its
    // next tick, which the module has then seen too.
    std::string NextSave()
    {
        size_t from = Standin.Calls.size();
        for (uint32_t ms = 0; ms <= intervalMs_; ms += 1000) {
            StandinTick(1000);
            for (; from < Standin.Calls.size(); from++) {
                const StandinCall& call = Standin.Calls[from];
                if (call.Name != "save" || call.Description != RotatingText) continue;
                if (Standin.Calls.back().Name == "long jump") StandinTick(1000);
                return call.Title.substr(9);
            }
        }
        return "";
    }

    // As NextSave, for a long interval: one tick to two seconds before the
    // save is due, then ticks of a second.
    std::string NextSaveAfterAWhile()
    {
        StandinTick(intervalMs_ - 2000);
        return NextSave();
    }

    std::vector<StandinCall> RotatingSaves() const
    {
        std::vector<StandinCall> saves;
        for (const StandinCall& call : Standin.Calls) {
            if (call.Name == "save" && call.Description == RotatingText) saves.push_back(call);
        }
        return saves;
    }

    std::string LastAsked() const
    {
        for (size_t k = Standin.Calls.size(); k-- > 0;) {
            const StandinCall& call = Standin.Calls[k];
            if (call.Name == "save" && call.Description == RotatingText)
                return call.Title.substr(9);
        }
        return "";
    }

    // The name in slot (from 1), "" when it holds none.
    std::string Slot(uint32_t slot) const
    {
        std::string name = Setting("Files", std::to_string(slot).c_str());
        return name == "<absent>" ? "" : name;
    }

    // The names of the slots, "" for one that holds none, read in one go.
    std::vector<std::string> Slots() const
    {
        std::vector<std::string> names(files_);
        std::vector<char> section(64 * 1024);
        GetPrivateProfileSectionA("Files", section.data(), static_cast<DWORD>(section.size()),
                                  Config().c_str());
        for (const char* line = section.data(); *line != 0; line += strlen(line) + 1) {
            const char* equals = strchr(line, '=');
            if (equals == nullptr) continue;
            uint32_t slot = static_cast<uint32_t>(atoi(line));
            if (slot >= 1 && slot <= files_ && std::string(line, equals) == std::to_string(slot)) {
                names[slot - 1] = equals + 1;
            }
        }
        return names;
    }

    // The slot "Next" names, from 1, and the one before it: the save asked
    // last, by the pilot's guide.
    uint32_t NextSlot() const
    {
        return static_cast<uint32_t>(atoi(Setting("Files", "Next").c_str()));
    }
    uint32_t SlotBeforeNext() const { return NextSlot() <= 1 ? files_ : NextSlot() - 1; }

    std::string MainExtension() const { return StandinExtensions()[0]; }
    bool MainOnDisk(const std::string& name) const
    {
        return FileExists(folder_ + "Varnholt " + name + MainExtension());
    }

    static std::string Folded(std::string text)
    {
        for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        return text;
    }

    // The rotating saves whole on disk, by the order of their writes.
    static std::map<std::string, uint32_t> WholeRotatingSaves()
    {
        std::map<std::string, uint32_t> whole;
        for (const auto& written : Standin.Written) {
            if (written.first.rfind("Varnholt ", 0) == 0 && StandinWholeOnDisk(written.first)) {
                whole[written.first] = written.second.Order;
            }
        }
        return whole;
    }

    // The files of the flight folder that no slot names and that are not the
    // fixed-name save's, by title; a save with a read-only file is the
    // pilot's, whom the rotation leaves it to.
    std::map<std::string, std::vector<std::string>> OutsideTheRotation() const
    {
        std::set<std::string> inside;
        for (const std::string& name : Slots()) {
            if (!name.empty()) inside.insert(Folded("Varnholt " + name));
        }
        if (!keep_.empty()) inside.insert(Folded(keep_));
        std::set<std::string> extensions;
        for (const std::string& ext : StandinExtensions()) extensions.insert(Folded(ext));
        std::map<std::string, std::vector<std::string>> outside;
        for (const std::string& file : ListFolder(folder_)) {
            size_t dot = file.rfind('.');
            std::string title = dot == std::string::npos ? file : file.substr(0, dot);
            std::string ext = dot == std::string::npos ? "" : Folded(file.substr(dot));
            if (extensions.count(ext) && inside.count(Folded(title))) continue;
            bool pilots = false;
            for (const std::string& own : StandinSaveFiles(folder_, title)) pilots |= Pilots(own);
            if (Pilots(file)) continue;
            if (!pilots) outside[title].push_back(file);
        }
        return outside;
    }

    // A file the pilot keeps: read-only, or one the pilot's rights protect
    // (Windows refuses its deletion for good).
    bool Pilots(const std::string& file) const
    {
        DWORD attributes = GetFileAttributesA((folder_ + file).c_str());
        return (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) ||
               StandinRefusesForGood(folder_ + file);
    }

    // What must hold after every save, whatever the host, the disk and
    // other programs did:
    // (a) "[Files]" names only saves with a file on disk (a deletion not
    //     yet done, of a companion another program held, leaves the rest
    //     named) and the one asked last;
    // (b) the slot before "Next" is the save asked last;
    // (c) no whole save is deleted while no newer whole save is on disk;
    // (d) no file in the flight folder is outside the rotation beyond one
    //     save's companions while a cause lasts, and none once it is gone;
    // (e) autosaving goes on: a rotating save, and a fixed-name save, came
    //     within the last interval;
    // (f) the host is asked to write over a whole save only where it may be
    //     (AuditState::MayAskOverWhole).
    void Audit(AuditState* state, const std::string& saved)
    {
        for (; state->CallsAudited < Standin.Calls.size(); state->CallsAudited++) {
            const StandinCall& call = Standin.Calls[state->CallsAudited];
            if (call.Name != "save" || call.Description != RotatingText || !call.WholeThere)
                continue;
            EXPECT_TRUE(state->MayAskOverWhole)
                << "(f) asked to write over the whole " << call.Title;
        }
        ASSERT_NE("", saved) << "(e) no rotating save within an interval";
        const std::string last = LastAsked();
        EXPECT_EQ(saved, last);
        const std::vector<std::string> slots = Slots();
        for (uint32_t slot = 1; slot <= files_; slot++) {
            const std::string& name = slots[slot - 1];
            if (name.empty() || name == last) continue;
            EXPECT_FALSE(StandinSaveFiles(folder_, "Varnholt " + name).empty())
                << "(a) slot " << slot << " names " << name << ", which is not on disk";
        }
        EXPECT_EQ(last, Slot(SlotBeforeNext())) << "(b) with Next=" << NextSlot();

        std::map<std::string, uint32_t> whole = WholeRotatingSaves();
        for (const auto& was : state->Whole) {
            if (whole.count(was.first)) continue;
            // Written over by a save that came out partial, not deleted.
            if (!Standin.Written[was.first].Whole) continue;
            bool newer = false;
            for (const auto& now : whole) newer = newer || now.second > was.second;
            EXPECT_TRUE(newer) << "(c) " << was.first
                               << " was deleted, and no newer whole save is on disk";
        }
        state->Whole = whole;

        auto outside = OutsideTheRotation();
        if (!state->CauseLasts) {
            for (const auto& save : outside) {
                ADD_FAILURE() << "(d) outside the rotation once the cause is gone: "
                              << save.second.size() << " files of " << save.first;
            }
        } else {
            EXPECT_LE(outside.size(), 1u) << "(d) files of more than one save outside the rotation";
            for (const auto& save : outside) {
                for (const std::string& file : save.second) {
                    EXPECT_NE(save.first + MainExtension(), file)
                        << "(d) a main file outside the rotation";
                }
            }
        }

        if (!keep_.empty() && !state->JustStarted) {
            uint32_t since = 0xFFFFFFFFu;
            for (const StandinCall& call : Standin.Calls) {
                if (call.Name == "save" && call.Title == keep_) since = Standin.Tick - call.Tick;
            }
            EXPECT_LE(since, intervalMs_ + 1000) << "(e) no fixed-name save within an interval";
        }
        state->JustStarted = false;
    }

    // The next rotating save, audited; its name.
    std::string AuditedSave(AuditState* state)
    {
        std::string name = NextSave();
        Audit(state, name);
        return name;
    }

    std::vector<std::string> AuditedSaves(AuditState* state, int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; i++) names.push_back(AuditedSave(state));
        return names;
    }

    std::string folder_;
    uint32_t files_ = 0;
    uint32_t intervalMs_ = 0;
    std::string keep_;
};
