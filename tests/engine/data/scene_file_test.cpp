// Scene files: references resolved after the whole file exists, messages
// that name what to fix, dumps that load again.

#include "engine/data/asset_root.h"
#include "engine/data/json_text.h"
#include "engine/data/reflection.h"
#include "engine/data/scene_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

using namespace ff;

namespace {

// Scene text is loaded into fresh worlds, and the objects, references and error messages that come
// out are checked. The Guard component carries fields of many kinds and is registered before the
// tests run, so that scene text can name it. Direct loads run between begin_batch and end_batch,
// which are paired on failure too, and a failed load arrives as a DataError whose text the helpers
// return. Other tests dump a world to JSON and load it again, or copy templates and load scenes
// from temporary folders. The asset root is shared by the whole process, so the test that changes
// it puts it back.
enum class Side { Player, Enemy };
}  // namespace

// Stands outside the unnamed namespace because a template can be specialised only in a namespace
// that encloses it, and before Guard, whose field list needs it. The names are the texts accepted
// in a file, and their order is the order in which the error message lists them.
template <> struct ff::EnumNames<Side> {
    static constexpr std::array<std::pair<Side, const char*>, 2> values{
        {{Side::Player, "Player"}, {Side::Enemy, "Enemy"}}};
};

namespace {

// A plain record, not a component: it appears in files as an element of Guard's loot list, read
// through its own field list.
struct Loot {
    std::string name;
    float weight = 1;
    static void fields(FieldList<Loot>& f) { f.field("name", &Loot::name).field("weight", &Loot::weight); }
};

// The initial values matter to the tests: a key absent from the file leaves them in place, for
// example speed at 2.5 and health at 13.
struct Guard : Behaviour {
    int health = 13;
    float speed = 2.5f;
    bool alert = false;
    std::string call = "halt";
    glm::vec3 home{0};
    Side side = Side::Enemy;
    Ref<GameObject> target;
    Ref<Transform> post;
    std::vector<Ref<GameObject>> friends;
    std::vector<Loot> loot;
    // Stays -1 until awake runs, which then stores 1 or 0. It is left out of the field list, so
    // neither files nor dumps carry it.
    int awake_saw_target = -1;  // whether references were resolved before awake
    void awake() override { awake_saw_target = target ? 1 : 0; }
    void shout() { alert = true; }
    // The texts given here are the keys used in files; a key not listed, such as "helth", is
    // refused as no such field. The method entry is what lets send_message call shout by name.
    static void fields(FieldList<Guard>& f) {
        f.field("health", &Guard::health)
            .field("speed", &Guard::speed)
            .field("alert", &Guard::alert)
            .field("call", &Guard::call)
            .field("home", &Guard::home)
            .field("side", &Guard::side)
            .field("target", &Guard::target)
            .field("post", &Guard::post)
            .field("friends", &Guard::friends)
            .field("loot", &Guard::loot)
            .method("shout", &Guard::shout);
    }
};

struct Registered {
    Registered() { register_component<Guard>("Guard"); }
};
// Its constructor runs during static initialisation, so the type is known before the first test
// loads a scene.
const Registered registered;

// Guard refers to Tower and Flag, which both come after it in the text. Tower is inactive, so
// resolving a reference must reach objects that a search by name in a running world passes over.
const char* kScene = R"({
  "objects": [
    {"name": "Camp", "children": [
      {"name": "Guard", "tag": "enemy", "layer": 9, "position": [1, 0, 2], "rotation": [0, 90, 0],
       "components": [{"type": "Guard", "health": 30, "side": "Player", "target": "Flag",
                       "post": "Camp/Tower", "friends": ["Camp/Tower", "Flag"],
                       "loot": [{"name": "coin", "weight": 0.5}]}]},
      {"name": "Tower", "active": false}
    ]},
    {"name": "Flag", "scale": [2, 2, 2]}
  ]
})";

// Returns the error's text, or an empty string when the load succeeds. The batch is ended on both
// ways out, before the world goes away.
std::string load_error(const std::string& text) {
    World w;
    w.begin_batch();
    try {
        load_objects(w, json::parse(text), "scene Test");
    } catch (const DataError& e) {
        w.end_batch();
        return e.what();
    }
    w.end_batch();
    return "";
}

}  // namespace

TEST(SceneFile, HelloWorld) {
    // A file with two roots; a reference to an object that comes later.
    World w;
    w.begin_batch();
    load_objects(w, json::parse(kScene), "scene Test");
    w.end_batch();
    Guard* g = w.find_object_of_type<Guard>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->health, 30);
    EXPECT_EQ(g->speed, 2.5f);  // absent fields keep their defaults
    EXPECT_EQ(g->side, Side::Player);
    EXPECT_EQ(g->target->name(), "Flag");
    EXPECT_EQ(g->post->game_object().name(), "Tower");
    EXPECT_EQ(g->friends.size(), 2u);
    EXPECT_EQ(g->loot.at(0).weight, 0.5f);
    // The target was already there when awake ran, so waking has to wait until the references of
    // the file are resolved, not merely until the component is made.
    EXPECT_EQ(g->awake_saw_target, 1);
    EXPECT_EQ(g->game_object().tag(), "enemy");
    EXPECT_EQ(g->game_object().layer(), 9);
    EXPECT_FALSE(g->post->game_object().active_self());
    // The file's rotation is in degrees: a yaw of 90 turns forward from +z to +x.
    EXPECT_NEAR(g->transform().forward().x, 1.0f, 1e-5f);
    ASSERT_TRUE(w.send_message("Guard", "shout"));
    EXPECT_TRUE(g->alert);
}

namespace {
// The message is a part that has to occur in the error, not the whole of it, so a row can check
// just the piece it is about.
struct BadFile {
    const char* text;
    const char* message;
} kBadFiles[] = {
    {R"({"objects":[{"name":"A","components":[{"type":"Guard","health":"lots"}]}]})",
     "scene Test: object A: Guard: field health: expected an integer, got \"lots\""},
    {R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Guard","target":"Nowhere"}]}]}]})",
     "scene Test: object A/B: Guard: field target: no object 'Nowhere' in this file"},
    {R"({"objects":[{"name":"A","components":[{"type":"Gaurd"}]}]})",
     "scene Test: object A: unknown component type 'Gaurd'"},
    {R"({"objects":[{"name":"A","components":[{"type":"Guard","helth":3}]}]})",
     "scene Test: object A: Guard: field helth: no such field"},
    {R"({"objects":[{"name":"A","components":[{"type":"Guard","side":"Neutral"}]}]})",
     "scene Test: object A: Guard: field side: expected one of Player, Enemy"},
    {R"({"objects":[{"name":"A","layer":40}]})", "scene Test: object A: layer: expected 0..31"},
    {R"({"objects":[{"name":"A","components":[{"type":"Guard","loot":[{"name":1}]}]}]})",
     "scene Test: object A: Guard: field loot: [0]: field name: expected a string"},
    {R"({"things":[]})", "scene Test: expected an object with an \"objects\" array"},
    // A name that is not text beside an unknown key: the loader's message, not a library error.
    {R"({"objects":[{"name":5,"colour":"red"}]})", "scene Test: object ?: unknown key \"colour\""},
    {R"({"objects":[{"name":"A","children":[{"name":[1],"colour":1}]}]})",
     "scene Test: object A/?: unknown key \"colour\""},
    // A bad value is quoted by a short excerpt only.
    {R"({"objects":[{"name":"A","components":[{"type":"Guard","health":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}]}]})",
     "field health: expected an integer, got \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\n"},
};
}  // namespace

TEST(SceneFile, BadFilesNameTheFileObjectFieldAndWhatWasExpected) {
    for (const BadFile& c : kBadFiles) {
        // The added line break lets a wanted text pin the end of the error: the last row ends in
        // one, so nothing may follow the shortened value.
        const std::string got = load_error(c.text) + "\n";
        EXPECT_NE(got.find(c.message), std::string::npos) << "got: " << got << "\nwanted: " << c.message;
    }
}

// `depth` objects, each the only child of the one before.
std::string nested_objects(int depth) {
    // Opens all the objects first and then closes them, so a depth of 1 gives
    // {"objects":[{"name":"N","children":[]}]}. The text is built by loops, so a great depth costs
    // no recursion here.
    std::string text = R"({"objects":[)";
    for (int i = 0; i < depth; ++i) text += R"({"name":"N","children":[)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

TEST(SceneFile, DeepNestingIsRefusedWithTheObjectNamed) {
    EXPECT_EQ(load_error(nested_objects(100)), "");
    // 101 is the first depth refused, just past the 100 accepted above. The text is parsed by the
    // library, not by parse_json with its limit on brackets, so the loader's own count of objects
    // has to stop the 15000 as well.
    for (int depth : {101, 15000}) {
        SCOPED_TRACE(depth);
        const std::string got = load_error(nested_objects(depth));
        EXPECT_NE(got.find("scene Test: object N/N/N/"), std::string::npos) << got.substr(0, 200);
        EXPECT_NE(got.find(": children: objects nested deeper than 100 levels"), std::string::npos)
            << got.substr(0, 200);
    }
}

// What loading `text` makes, read from the text as scene files are or from
// its parsed document: the dump of the world, or the error.
std::string outcome(const std::string& text, bool from_text) {
    World w;
    w.begin_batch();
    try {
        // The two routes must agree in their errors as well as in their dumps. The parsed route
        // therefore puts the file name before a syntax error itself, as the text route is expected
        // to do.
        if (from_text) {
            PreparedDocument::read(text, "Test.json", "scene Test").load(w);
        } else {
            std::string why;
            const std::optional<json> doc = parse_json(text, why);
            if (!doc) throw DataError("Test.json: " + why);
            load_objects(w, *doc, "scene Test");
        }
    } catch (const DataError& e) {
        w.end_batch();
        return e.what();
    }
    w.end_batch();
    return dump_scene(w).dump();
}

TEST(SceneFile, AFileReadFromItsTextLoadsAsItsDocument) {
    // The second entry is used by its index further down, so new texts belong after it. The odd
    // numbers test the narrowing to float on both routes: 16777217 is 2^24 + 1, which a float
    // cannot hold, 5e-324 is too small for one and 1e300 too large.
    std::vector<std::string> texts = {
        kScene,
        // What the text reader leaves to the document: the last of repeated
        // keys, escapes, a key the loader does not know, text that is not JSON.
        R"({"objects":[{"name":"A","name":"B","components":[{"type":"Guard","health":1,"health":2}]}]})",
        R"({"objects":[{"name":"\u0041\n","components":[{"type":"Guard","call":"st\u00f6p"}]}]})",
        R"({"objects":[{"name":"A","components":[{"type":"Guard","enabled":1}]}]})",
        R"({"objects":[{"name":"A","overrides":{}}]})",
        R"({"objects":[{"name":"A","position":[1,2]}]})",
        R"({"objects":[{"name":"A","position":[16777217,-16777219,0.30000000000000004],"scale":[1e38,-0,5e-324]}]})",
        R"({"objects":[{"name":"A","position":[1e300,0,0]}]})",
        R"({"objects":[{"name":"A"}]} x)",
        R"({"objects":[{"name":"A"},]})",
        R"({"other":{"deep":[1,{"x":null}]},"objects":[{},{"name":"E","active":false,"layer":31}]})",
        nested_objects(100),
        nested_objects(101),
    };
    for (const BadFile& c : kBadFiles) texts.emplace_back(c.text);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 120));
        EXPECT_EQ(outcome(text, true), outcome(text, false));
    }
    // Plainly good text goes straight into a plan, and loads.
    EXPECT_EQ(PreparedDocument::read(kScene, "Test.json", "scene Test").shared_document(), nullptr);
    // This text repeats a key, so the reader falls back to the full document and shared_document
    // returns it; null, as for the scene above, means that the text was planned directly.
    EXPECT_NE(PreparedDocument::read(texts[1], "Test.json", "scene Test").shared_document(), nullptr);
    // Equal outcomes alone would also hold if both routes failed alike, so the good scene's result
    // is parsed and looked into.
    const json scene = json::parse(outcome(kScene, true));
    ASSERT_EQ(scene["objects"].size(), 2u);
    EXPECT_EQ(scene["objects"][0]["children"][0]["components"][0]["health"], 30);
    EXPECT_EQ(scene["objects"][0]["children"][0]["layer"], 9);
}

TEST(SceneFile, ABadFileLeavesNothingBehind) {
    World w;
    // Object A is good and stands before B, whose health of 1.5 is no integer. A failure halfway
    // through the list must take A away as well.
    w.begin_batch();
    EXPECT_THROW(
        load_objects(
            w,
            json::parse(
                R"({"objects":[{"name":"A"},{"name":"B","components":[{"type":"Guard","health":1.5}]}]})"),
            "scene Test"),
        DataError);
    // The exception has been caught by the check above, so the batch is still open and has to be
    // ended before the world is looked at.
    w.end_batch();
    EXPECT_TRUE(w.objects().empty());
}

TEST(SceneFile, ADumpLoadsAgainIntoTheSameScene) {
    World w;
    w.begin_batch();
    load_objects(w, json::parse(kScene), "scene Test");
    w.end_batch();
    // The file said 30, so a dump that merely repeated the loaded text would fail the last check.
    w.find_object_of_type<Guard>()->health = 7;  // live state goes into the dump
    const json first = dump_scene(w);

    World again;
    again.begin_batch();
    load_objects(again, first, "dump");
    again.end_batch();
    // Comparing dumps covers whatever a dump writes, including references in their text form.
    EXPECT_EQ(dump_scene(again), first);
    EXPECT_EQ(again.find_object_of_type<Guard>()->health, 7);
}

TEST(SceneFile, RepeatedNamesAreReferencedByIndex) {
    World w;
    GameObject& root = w.create("Slots");
    w.create("slot", &root.transform());
    GameObject& second = w.create("slot", &root.transform());
    auto& g = w.create("G").add_component<Guard>();
    // Both children are called slot, so a path without an index would be ambiguous. The dump
    // counts from zero and writes the second as slot[1], and loading must lead back to child 1,
    // not to the first match.
    g.target = Ref<GameObject>(second);
    const json doc = dump_scene(w);
    EXPECT_EQ(doc["objects"][1]["components"][0]["target"], "Slots/slot[1]");
    World again;
    again.begin_batch();
    load_objects(again, doc, "dump");
    again.end_batch();
    Guard* copy = again.find_object_of_type<Guard>();
    EXPECT_EQ(copy->target.get(), &again.find("Slots")->transform().child(1).game_object());
}

TEST(Template, CopyOfALiveObjectKeepsOutsideReferences) {
    // Comes before the copy because instantiate is given a live object here, not a template.
    install_object_copier();
    World w;
    GameObject& flag = w.create("Flag");
    GameObject& unit = w.create("Unit");
    w.create("Gun", &unit.transform());
    auto& g = unit.add_component<Guard>();
    g.target = Ref<GameObject>(flag);                    // outside the copied tree
    g.post = Ref<Transform>(unit.transform().child(0));  // inside it
    GameObject& copy = w.instantiate(unit, {5, 0, 0}, glm::quat(1, 0, 0, 0));
    Guard* cg = copy.get_component<Guard>();
    // A reference out of the copied tree still points at the one Flag, while a reference inside it
    // is moved over to the copy's own Gun.
    EXPECT_EQ(cg->target.get(), &flag);
    EXPECT_EQ(cg->post.get(), &copy.transform().child(0));
    EXPECT_EQ(copy.transform().position(), glm::vec3(5, 0, 0));
}

// An object may be a copy of a template file: the template's own references
// stay inside the copy, the file's keys override the template's values, and
// further components and children join it.
TEST(SceneFile, ObjectsCopiedFromTemplates) {
    namespace fs = std::filesystem;
    // Kept so that the shared asset root can be put back at the end; later tests in the same
    // process may read it.
    const fs::path old_root = asset_root();
    // The process number keeps test runs going on at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("ff-template-test-" + std::to_string(::getpid()));
    fs::create_directories(root / "templates");
    std::ofstream(root / "templates" / "Crate.json") << R"({"objects": [{"name": "Crate", "tag": "loot",
        "layer": 5, "position": [0, 1, 0], "components": [{"type": "Guard", "target": "Crate/Lid"}],
        "children": [{"name": "Lid"}]}]})";
    // This template contains itself, so copying it would go on without end were there no limit on
    // the depth; the last check expects that limit's message.
    std::ofstream(root / "templates" / "Loop.json") << R"({"objects": [{"name": "Loop",
        "children": [{"template": "Loop"}]}]})";
    set_asset_root(root);

    World w;
    w.begin_batch();
    // The first copy is renamed Left, while the template's own reference still says Crate/Lid, so
    // that path has to be resolved within the template and not by the new name. The second copy
    // keeps the name Crate and is reached as Yard/Crate.
    load_objects(w, json::parse(R"({"objects": [{"name": "Yard", "children": [
        {"template": "Crate", "name": "Left", "position": [-3, 0, 0], "children": [{"name": "Extra"}]},
        {"template": "Crate", "active": false, "tag": "empty", "overrides": {"": {"Guard": {"health": 99}}}}]},
        {"name": "Watch", "components": [{"type": "Guard", "target": "Yard/Left/Lid", "post": "Yard/Crate"}]}]})"),
                 "scene Test");
    w.end_batch();
    GameObject& left = w.find("Yard/Left")->transform().game_object();
    EXPECT_EQ(left.tag(), "loot");
    EXPECT_EQ(left.layer(), 5);
    EXPECT_EQ(left.transform().local_position(), glm::vec3(-3, 0, 0));
    // The template's own Lid comes first and the child added by the file after it.
    ASSERT_EQ(left.transform().child_count(), 2);
    EXPECT_EQ(left.transform().child(1).game_object().name(), "Extra");
    EXPECT_EQ(left.get_component<Guard>()->target.get(), &left.transform().child(0).game_object());
    const Guard* watch = w.find("Watch")->get_component<Guard>();
    EXPECT_EQ(watch->target.get(), &left.transform().child(0).game_object());
    ASSERT_TRUE(watch->post);
    GameObject& second = watch->post->game_object();
    EXPECT_FALSE(second.active_self());
    EXPECT_EQ(second.tag(), "empty");
    // The file gives no position for this copy, so the template's (0, 1, 0) stays, whereas Left
    // replaced it.
    EXPECT_EQ(second.transform().local_position(), glm::vec3(0, 1, 0));
    EXPECT_EQ(second.get_component<Guard>()->health, 99);
    // 13 is Guard's default: the 99 given to the second copy must not leak into the template or
    // into its other copy.
    EXPECT_EQ(left.get_component<Guard>()->health, 13);

    EXPECT_NE(load_error(R"({"objects": [{"name": "A", "template": "Nothing"}]})")
                  .find("scene Test: object A: template: template 'Nothing': no file"),
              std::string::npos);
    EXPECT_NE(
        load_error(R"({"objects": [{"name": "A", "template": "Loop"}]})").find("nested more than 16 deep"),
        std::string::npos);
    // The root is put back before the folder is removed, so it does not point at a folder that is
    // gone.
    set_asset_root(old_root);
    fs::remove_all(root);
}

namespace {

// Copies `tpl` in its first frame step, keeping what the copy threw.
struct Copier : Behaviour {
    std::shared_ptr<JsonTemplate> tpl;
    std::string error;
    void update() override {
        // Empty from the start or after the first try, so the copy is attempted once and not in
        // each frame.
        if (!tpl) return;
        try {
            // The error is caught right here, so it does not leave update and the frame goes on
            // with its other work.
            world().instantiate(*tpl);
        } catch (const DataError& e) {
            error = e.what();
        }
        // Stands after the handler, so the template is let go whether the copy succeeded or threw.
        tpl.reset();
    }
};

}  // namespace

TEST(SceneFile, ABadTemplateCopiedWhileBehavioursRunThrowsItsOwnErrorAndLeavesNothing) {
    World w;
    Copier& copier = w.create("Copier").add_component<Copier>();
    // The wrong value sits in the child, so the root's own data is good and has to be taken back
    // when the child fails.
    copier.tpl = std::make_shared<JsonTemplate>(
        "Bad", json::parse(R"({"objects":[{"name":"Bad","children":[{"name":"Inner","components":[
                        {"type":"Guard","health":"many"}]}]}]})"),
        "templates/Bad.json");
    w.run_frames(2);
    EXPECT_NE(copier.error.find("templates/Bad.json"), std::string::npos) << copier.error;
    EXPECT_NE(copier.error.find("field health"), std::string::npos) << copier.error;
    EXPECT_EQ(w.find("Bad"), nullptr);
    EXPECT_EQ(w.objects().size(), 1u);  // only the copier
}

// A template copied again and again (shells, soldiers) is read from its file
// once: every later copy is the same tree as the first, with its own inside
// references, and a value that has gone bad since (an outside object that is
// gone) still fails with the file's message and leaves nothing.
TEST(SceneFile, RepeatedCopiesOfATemplateAreTheSameTree) {
    World w;
    GameObject& flag = w.create("Flag");
    // The text form of a reference to a live object that is not in the file. The generation is
    // part of it, so it names this very object and not just a position in a table.
    const std::string outside =
        "#" + std::to_string(flag.handle_index()) + "." + std::to_string(flag.handle_generation());
    const auto unit = std::make_shared<JsonTemplate>(
        "Unit",
        json::parse(R"({"objects": [{"name": "Unit", "tag": "enemy", "layer": 3, "rotation": [0, 90, 0],
            "scale": [2, 2, 2], "components": [
              {"type": "Guard", "enabled": false, "health": 7, "side": "Player", "target": "Unit/Arm",
               "loot": [{"name": "coin", "weight": 0.5}], "friends": [")" +
                    outside + R"("]}],
            "children": [{"name": "Arm", "active": false, "position": [1, 2, 3],
                          "components": [{"type": "Guard", "post": "Unit"}]}]}]})"),
        "templates/Unit.json");
    // The copies stand at x = 0, 1 and 2, so their roots differ in place; the loop below compares
    // their components and children, which must be alike.
    std::vector<GameObject*> copies;
    for (int i = 0; i < 3; ++i) copies.push_back(&w.instantiate(*unit, {i, 0, 0}, glm::quat(1, 0, 0, 0)));
    const json first = dump_tree(*copies[0]);
    for (GameObject* copy : copies) {
        EXPECT_EQ(dump_tree(*copy)["objects"][0]["components"], first["objects"][0]["components"]);
        EXPECT_EQ(dump_tree(*copy)["objects"][0]["children"], first["objects"][0]["children"]);
        const Guard* g = copy->get_component<Guard>();
        EXPECT_FALSE(g->enabled());
        // Equal dumps show equal paths, not equal pointers. Each copy must point at its own Arm,
        // while the friend from outside is the same Flag for all three.
        EXPECT_EQ(g->target.get(), &copy->transform().child(0).game_object());
        EXPECT_EQ(g->friends.at(0).get(), &flag);
        EXPECT_EQ(copy->transform().child(0).game_object().get_component<Guard>()->post.get(),
                  &copy->transform());
    }
    EXPECT_EQ(first["objects"][0]["tag"], "enemy");
    EXPECT_EQ(first["objects"][0]["layer"], 3);

    // One frame carries out the destroy, and the objects are counted after it, so that the count
    // shows what a failed copy leaves behind and nothing else.
    w.destroy(flag);
    w.run_frames(1);
    const size_t before = w.objects().size();
    // The same message from the kept copy as from the file read afresh.
    const auto fresh = std::make_shared<JsonTemplate>("Unit", *unit->document(), "templates/Unit.json");
    // The first template has already been copied three times, the second not once. Both must
    // notice that the outside object is gone, with the same words and with no object left over.
    for (const auto& tpl : {unit, fresh}) {
        try {
            w.instantiate(*tpl);
            ADD_FAILURE() << "a copy pointing at a gone object was made";
        } catch (const DataError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "templates/Unit.json: object Unit: Guard: field friends: no object '" + outside +
                          "' in this file");
        }
        EXPECT_EQ(w.objects().size(), before);
    }
}

// Scenes are kept read between loads; an edit on disk is always seen, even
// one that keeps the size and the modification time, and a broken edit is
// refused as a fresh read would be and not kept.
TEST(SceneFile, AKeptSceneIsReadAgainOnceEdited) {
    namespace fs = std::filesystem;
    const ff::test::TempDir temp;
    const fs::path& dir = temp.path;
    // The list gives scene 0 the name S, so load_scene_now(0) reads S.json from the same folder.
    std::ofstream(dir / "build.json") << R"({"scenes": ["S"]})";
    const fs::path file = dir / "S.json";
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the next load looks at it.
    const auto write = [&](const char* text) { std::ofstream(file) << text; };
    write(R"({"objects": [{"name": "One"}]})");
    SceneList scenes(dir);
    World w;
    // The list lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // world merely borrows it.
    w.set_scene_source(std::shared_ptr<SceneSource>(&scenes, [](SceneSource*) {}));
    w.load_scene_now(0);
    EXPECT_NE(w.find("One"), nullptr);

    // Writing changes the time, so it is noted before the edit and put back after it. "One" and
    // "Two" have the same length, which leaves the contents as the sole sign of the edit.
    const auto stamp = fs::last_write_time(file);
    write(R"({"objects": [{"name": "Two"}]})");  // same size
    fs::last_write_time(file, stamp);            // and the old modification time
    w.load_scene_now(0);
    EXPECT_EQ(w.find("One"), nullptr);
    EXPECT_NE(w.find("Two"), nullptr);

    write(R"({"objects": [)");
    // Tried twice, because the second load must fail as the first did: neither the broken text nor
    // the good scene read before it may be served as the kept one.
    for (int i = 0; i < 2; ++i) {
        try {
            w.load_scene_now(0);
            ADD_FAILURE() << "a broken scene was loaded";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string() + ": not valid JSON"), std::string::npos)
                << e.what();
        }
    }
    // A file that is gone has to fail as well, even though the list has read it before; once it is
    // written again, the load must succeed.
    fs::remove(file);
    EXPECT_THROW(w.load_scene_now(0), DataError);
    write(R"({"objects": [{"name": "Three"}]})");
    w.load_scene_now(0);
    EXPECT_NE(w.find("Three"), nullptr);
    // Takes the borrowed list away from the world while the list still exists.
    w.set_scene_source(nullptr);
}
