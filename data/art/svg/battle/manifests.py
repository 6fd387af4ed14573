#!/usr/bin/env python3
"""Writes the manifests of the battle sprites (clp/set01) and the editor
sprites (clp/set02) from the element table below. Run it from anywhere after
changing the table; the manifests it writes are committed."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CLP = os.path.join(HERE, '..', '..', 'clp')

# Direction states of turning sprites: state 0 left, 1 right, 2 up, 3 down
# (the pictures face right before the rotation).
DIRS = [('left', 180), ('right', 0), ('up', 270), ('down', 90)]
LEVEL = ['#8c9284', '#c2823a', '#58a8e0', '#f0c828', '#f04848']  # grey, bronze, blue, gold, red

def states_dir(params, frames=None):
    """Four direction states; frames is a list of extra params per frame."""
    frames = frames or [{}]
    return [(f'facing {name}', [dict(params, rot=rot, **f) for f in frames]) for name, rot in DIRS]

def chassis(k):
    p = dict(hl=15 + k, tw=7 + k, band=LEVEL[k - 1])
    return states_dir(p, [dict(phase=0), dict(phase=2)])

def gun(k):
    return states_dir(dict(r=6 + k, bw=2 + k, bx=37 + 2 * k, band=LEVEL[k - 1]))

def mgun(k):
    return states_dir(dict(bw=1 + (k + 1) // 2, bx=38 + k, twin=1 if k >= 4 else 0, band=LEVEL[k - 1]))

def missile(hl, w, body, nose, fins, fl):
    return states_dir(dict(hl=hl, w=w, body=body, nose=nose, fins=fins, fl=fl))

def one(params=None, frames=None):
    return [('', [dict(params or {}, **f) for f in (frames or [{}])])]

def walls(params):
    looks = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (1, 1, 1)]
    return [(f'damage {i}', [dict(params, d1=a, d2=b, d3=c)]) for i, (a, b, c) in enumerate(looks)]

BWALL = {
    4: dict(brick='#b8884f', lite='#e0b878', mortar='#4a3a28', rivets=0),
    37: dict(brick='#9a3b2a', lite='#d06a50', mortar='#3a2a22', rivets=0),
    38: dict(brick='#6a5a78', lite='#a898c0', mortar='#2a2430', rivets=1),
}
PLAYER = dict(rx=6, hull='#4f9a34', rim='#a8f070', dark='#2f5e20', eye='#d8ffb0')
ROBOT = dict(rx=2, hull='#8e3b22', rim='#e08050', dark='#4a1a0e', eye='#ff3020')

# code: (name, svg, opaque, states, editor look (state index, frame index))
E = {}
E[0] = ('Floor', 'floor', True, one(), (0, 0))
E[1] = ('Wall: cracks with every hit, never breaks', 'wall', False,
        [(f'cracks {i}', [dict(c1=int(i >= 1), c2=int(i >= 2), c3=int(i >= 3))]) for i in range(4)], (0, 0))
E[2] = ('Overlay: tree tops over the tanks', 'overlay', False, one(), (0, 0))
E[3] = ('NoTurnFloor: ice', 'ice', True, one(), (0, 0))
E[4] = ('BWall1: sand bricks', 'bwall', False, walls(BWALL[4]), (0, 0))
E[5] = ('Explosive: blinking lamp', 'explosive', False,
        one(frames=[dict(lamp='#ff3020'), dict(lamp='#7a1008'), dict(lamp='#ffa020')]), (0, 0))
E[6] = ('Trap', 'trap', False, [('idle', [dict(spikes=0, rim='#55584f')]),
                                ('active', [dict(spikes=1, rim='#e03020')])], (1, 0))
E[7] = ('Base', 'base', False, one(), (0, 0))
E[8] = ('Tower', 'tower', False, one(), (0, 0))
for k in range(1, 6):
    E[8 + k] = (f'Chassis{k}', 'chassis', False, chassis(k), (1, 0))
    E[13 + k] = (f'Gun{k}', 'gun', False, gun(k), (1, 0))
    E[18 + k] = (f'MachineGun{k}', 'mgun', False, mgun(k), (1, 0))
E[24] = ('Missile1: small shell', 'missile', False, missile(5, 5, '#c8b060', '#806020', 0, 4), (1, 0))
E[25] = ('Missile2: shell', 'missile', False, missile(6, 6, '#d0d0c0', '#a03020', 0, 5), (1, 0))
E[26] = ('Blast: flash, fire (the damaging look), smoke, last smoke', 'blast', False, [
    ('flash', [dict(so=0, smoke='#000000', rs=1, rf=10, fire='#ffd040', rc=6)]),
    ('fire', [dict(so=0.5, smoke='#5a3a20', rs=16, rf=22, fire='#ff8a20', rc=9)]),
    ('smoke', [dict(so=0.8, smoke='#4a3a30', rs=18, rf=14, fire='#d03a10', rc=2)]),
    ('last smoke', [dict(so=0.6, smoke='#3a3a36', rs=14, rf=0, fire='#d03a10', rc=0)]),
], (1, 0))
E[27] = ('Spark: flash, hit (the damaging look), fade', 'spark', False, [
    ('flash', [dict(s=4, c='#ffe080', rc=1.5)]),
    ('hit', [dict(s=7.5, c='#ffd020', rc=3)]),
    ('fade', [dict(s=5, c='#ff8020', rc=1)]),
], (1, 0))
E[28] = ('PlayerTank body', 'body', False, states_dir(PLAYER), (1, 0))
E[29] = ('RobotTank body', 'body', False, states_dir(ROBOT), (1, 0))
E[30] = ('Missile3: rocket', 'missile', False, missile(7, 6, '#e0e0d8', '#d03020', 1, 7), (1, 0))
E[31] = ('Missile4: blue rocket', 'missile', False, missile(8, 7, '#60a0e0', '#f0f0f0', 1, 7), (1, 0))
E[32] = ('Missile5: gold rocket', 'missile', False, missile(9, 8, '#f0c828', '#e03030', 1, 7), (1, 0))
E[33] = ('Hazard: acid pit', 'hazard', False, [
    ('bubbling', [dict(goo='#5ab020', b1=b1, b2=b2, b3=b3, flash=0) for b1, b2, b3 in [(2, 1, 3), (3, 2, 1), (1, 3, 2)]]),
    ('triggered', [dict(goo='#a0e040', b1=4, b2=3, b3=4, flash=f) for f in (1, 0.6)]),
], (0, 0))
E[34] = ('FreezeBonus', 'freeze', False, one(frames=[dict(glow=1), dict(glow=0.3)]), (0, 0))
E[35] = ('ShieldBonus', 'shield', False, one(frames=[dict(glow=1), dict(glow=0.3)]), (0, 0))
E[36] = ('BombBonus', 'bomb', False, one(frames=[dict(glow=1, spark='#ffd040'), dict(glow=0.3, spark='#ff5010')]), (0, 0))
E[37] = ('BWall2: red bricks', 'bwall', False, walls(BWALL[37]), (0, 0))
E[38] = ('BWall3: reinforced bricks', 'bwall', False, walls(BWALL[38]), (0, 0))
E[39] = ('GunManCell: gun turret', 'gunman', False, states_dir({}), (1, 0))
E[40] = ('DamageLook: from unhurt to burning', 'damage', False, [
    ('unhurt', [dict(s1=0, s2=0, m=0, f=0)]),
    ('scorched', [dict(s1=1, s2=0, m=0, f=0)]),
    ('burnt', [dict(s1=1, s2=1, m=0, f=0)]),
    ('smoking', [dict(s1=1, s2=1, m=0.7, f=0)]),
    ('burning', [dict(s1=1, s2=1, m=0.8, f=1), dict(s1=1, s2=1, m=0.8, f=0.6)]),
], (4, 0))

HEAD = '# Written by svg/battle/manifests.py; change the table there.\n'

def params(lines, p, last):
    for name in sorted(p):
        if last.get(name) != p[name]:
            lines.append(f'param {name} {p[name]}')
    last.update(p)

def battle(code):
    name, svg, opaque, states, _ = E[code]
    lines = [HEAD + f'# Battle sprite of element {code}, {name}.', f'source svg/battle/{svg}.svg']
    lines += ['key none'] if opaque else ['key 0xFF00FF', 'matte 0x56573a']
    last = {}
    many = len(states) > 1
    for label, frames in states:
        if many:
            lines += [f'# {label}', 'state']
        for f in frames:
            params(lines, f, last)
            lines.append('frame -')
    return '\n'.join(lines) + '\n'

def editor(code):
    name, svg, _, states, (s, fr) = E[code]
    lines = [HEAD + f'# Editor sprite of element {code}, {name}: over black, then over white.',
             f'source svg/battle/{svg}.svg', 'key none']
    params(lines, states[s][1][fr], {})
    lines += ['matte 0x000000', 'frame -', 'matte 0xFFFFFF', 'frame -']
    return '\n'.join(lines) + '\n'

for folder, make in (('set01', battle), ('set02', editor)):
    os.makedirs(os.path.join(CLP, folder), exist_ok=True)
    for code in range(len(E)):  # every element code, 0 up
        with open(os.path.join(CLP, folder, f'clp{code:03d}.art'), 'w') as out:
            out.write(make(code))
