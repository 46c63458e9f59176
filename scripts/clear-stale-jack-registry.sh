#!/bin/bash
# Before the tests start their private JACK servers: jackd lists at most eight servers in
# /dev/shm/jack-shm-registry, and a server that ended with clients still connected (as
# the tests that take a server away mid-run do) can leave its place taken, until no new
# server starts at all. With no jackd running, no place in the list is live, so a list of
# this user's is removed and the next server makes a fresh one; so are the shared memory
# segments of this user's servers that it listed, which nothing can reach any more.
registry=/dev/shm/jack-shm-registry
[ -O "$registry" ] || exit 0
command -v pgrep >/dev/null || exit 0
pgrep -x jackd >/dev/null && exit 0
pgrep -x jackdbus >/dev/null && exit 0
rm -f "$registry"
find /dev/shm -maxdepth 1 -type f -user "$(id -u)" -name "jack-$(id -u)-*" -delete
