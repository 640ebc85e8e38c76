#!/usr/bin/env python3
"""CI's install step waits for apt's locks while another package manager
holds them, instead of failing.

    install_lock_test.py .ci/install.sh

apt and dpkg are pointed at an empty system of their own in a scratch
folder (APT_CONFIG, DPKG_ADMINDIR), where no package is installed and none
is known: the step then updates the empty package lists and asks for every
package, which apt refuses as unknown. While it starts, this process holds
the package lists' lock for two seconds and dpkg's front-end lock for four,
as a second apt would. The step must get past both locks to that refusal.
"""
import fcntl
import os
import subprocess
import sys
import tempfile
import threading

LISTS_HELD = 2.0
DPKG_HELD = 4.0


def hold(path, seconds, taken):
    handle = open(path, "w")
    fcntl.lockf(handle, fcntl.LOCK_EX)
    taken.release()
    threading.Event().wait(seconds)
    handle.close()


def main():
    script = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="gauss-apt-") as root:
        for sub in ("lists/partial", "cache/archives/partial", "dpkg/updates", "dpkg/info", "parts"):
            os.makedirs(os.path.join(root, sub))
        for name in ("dpkg/status", "sources.list"):
            open(os.path.join(root, name), "w").close()
        config = os.path.join(root, "apt.conf")
        with open(config, "w") as f:
            f.write(f'Dir::State::Lists "{root}/lists/";\n'
                    f'Dir::State::status "{root}/dpkg/status";\n'
                    f'Dir::Cache "{root}/cache/";\n'
                    f'Dir::Etc::sourcelist "{root}/sources.list";\n'
                    f'Dir::Etc::sourceparts "{root}/parts/";\n'
                    f'DPkg::Options {{ "--admindir={root}/dpkg"; }};\n')
        taken = threading.Semaphore(0)
        holders = [threading.Thread(target=hold, args=(os.path.join(root, path), seconds, taken))
                   for path, seconds in (("lists/lock", LISTS_HELD),
                                         ("dpkg/lock-frontend", DPKG_HELD))]
        for h in holders:
            h.start()
        for _ in holders:
            taken.acquire()
        env = dict(os.environ, APT_CONFIG=config, DPKG_ADMINDIR=f"{root}/dpkg", LC_ALL="C")
        run = subprocess.run(["bash", script], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             timeout=300)
        for h in holders:
            h.join()
    failures = []
    # While it waits apt says "Waiting for cache lock: Could not get lock";
    # giving up, it writes an error line.
    if any(line.startswith("E: ") and "lock" in line for line in run.stdout.splitlines()):
        failures.append("the step failed on a lock instead of waiting for it")
    if "Unable to locate package" not in run.stdout:
        failures.append("the step never asked for the packages")
    if run.returncode == 0:
        failures.append("the step succeeded where no package can be found")
    if failures:
        print(run.stdout[-2000:])
        print("\n".join(failures))
        return 1
    print("waited for both locks, then asked for the packages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
