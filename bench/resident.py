"""What the running Python process holds in memory, for the peers that report their peak beside their base."""


def resident_kb():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0
