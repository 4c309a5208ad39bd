#include "data/objects_reload.h"

#include "data/object_directory_host.h"
#include "data/objects.h"
#include "shell/settings.h"

namespace corvane {

qint32 objectIdAt(const Objects& objects, int position)
{
    return objects.valid(position) ? objects.allObjects[std::size_t(position)].obj.id_obj : 0;
}

void reloadKeepingChoices(ObjectDirectoryHost& host, Objects& objects, qint32 defaultId,
                          std::function<void(int defaultPosition)> then)
{
    // The host drops `done` when it goes first, so it is alive here.
    host.reloadObjects([&host, &objects, defaultId, then = std::move(then)](bool replaced) {
        if (!replaced)
            return;
        // The stored default is a position: it follows its object.
        const int now = defaultId ? objects.ind_from_id_obj(defaultId) : -1;
        Settings& st = host.settings();
        if (st.defaultObject != now || (now < 0 && st.useDefaultObject)) {
            st.defaultObject = now;
            if (now < 0)
                st.useDefaultObject = false;
            host.save_params();
        }
        if (then)
            then(now);
    });
}

}  // namespace corvane
