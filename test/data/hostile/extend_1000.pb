


host.protoex"
Host
2
e0.protoex
host.proto:
x0†ú (.ex.Host
2
e1.protoex
host.proto:
x1°ú (.ex.Host
2
e2.protoex
host.proto:
x2¢ú (.ex.Host
2
e3.protoex
host.proto:
x3£ú (.ex.Host
2
e4.protoex
host.proto:
x4§ú (.ex.Host
2
e5.protoex
host.proto:
x5•ú (.ex.Host
2
e6.protoex
host.proto:
x6¶ú (.ex.Host
2
e7.protoex
host.proto:
x7ßú (.ex.Host
2
e8.protoex
host.proto:
x8®ú (.ex.Host
2
e9.protoex
host.proto:
x9©ú (.ex.Host
4
	e10.protoex
host.proto:
x10™ú (.ex.Host
4
	e11.protoex
host.proto:
x11´ú (.ex.Host
4
	e12.protoex
host.proto:
x12¨ú (.ex.Host
4
	e13.protoex
host.proto:
x13≠ú (.ex.Host
4
	e14.protoex
host.proto:
x14Æú (.ex.Host
4
	e15.protoex
host.proto:
x15Øú (.ex.Host
4
	e16.protoex
host.proto:
x16∞ú (.ex.Host
4
	e17.protoex
host.proto:
x17±ú (.ex.Host
4
	e18.protoex
host.proto:
x18≤ú (.ex.Host
4
	e19.protoex
host.proto:
x19≥ú (.ex.Host
4
	e20.protoex
host.proto:
x20¥ú (.ex.Host
4
	e21.protoex
host.proto:
x21µú (.ex.Host
4
	e22.protoex
host.proto:
x22∂ú (.ex.Host
4
	e23.protoex
host.proto:
x23∑ú (.ex.Host
4
	e24.protoex
host.proto:
x24∏ú (.ex.Host
4
	e25.protoex
host.proto:
x25πú (.ex.Host
4
	e26.protoex
host.proto:
x26∫ú (.ex.Host
4
	e27.protoex
host.proto:
x27ªú (.ex.Host
4
	e28.protoex
host.proto:
x28ºú (.ex.Host
4
	e29.protoex
host.proto:
x29Ωú (.ex.Host
4
	e30.protoex
host.proto:
x30æú (.ex.Host
4
	e31.protoex
host.proto:
x31øú (.ex.Host
4
	e32.protoex
host.proto:
x32¿ú (.ex.Host
4
	e33.protoex
host.proto:
x33¡ú (.ex.Host
4
	e34.protoex
host.proto:
x34¬ú (.ex.Host
4
	e35.protoex
host.proto:
x35√ú (.ex.Host
4
	e36.protoex
host.proto:
x36ƒú (.ex.Host
4
	e37.protoex
host.proto:
x37≈ú (.ex.Host
4
	e38.protoex
host.proto:
x38∆ú (.ex.Host
4
	e39.protoex
host.proto:
x39«ú (.ex.Host
4
	e40.protoex
host.proto:
x40»ú (.ex.Host
4
	e41.protoex
host.proto:
x41…ú (.ex.Host
4
	e42.protoex
host.proto:
x42 ú (.ex.Host
4
	e43.protoex
host.proto:
x43Àú (.ex.Host
4
	e44.protoex
host.proto:
x44Ãú (.ex.Host
4
	e45.protoex
host.proto:
x45Õú (.ex.Host
4
	e46.protoex
host.proto:
x46Œú (.ex.Host
4
	e47.protoex
host.proto:
x47œú (.ex.Host
4
	e48.protoex
host.proto:
x48–ú (.ex.Host
4
	e49.protoex
host.proto:
x49—ú (.ex.Host
4
	e50.protoex
host.proto:
x50“ú (.ex.Host
4
	e51.protoex
host.proto:
x51”ú (.ex.Host
4
	e52.protoex
host.proto:
x52‘ú (.ex.Host
4
	e53.protoex
host.proto:
x53’ú (.ex.Host
4
	e54.protoex
host.proto:
x54÷ú (.ex.Host
4
	e55.protoex
host.proto:
x55◊ú (.ex.Host
4
	e56.protoex
host.proto:
x56ÿú (.ex.Host
4
	e57.protoex
host.proto:
x57Ÿú (.ex.Host
4
	e58.protoex
host.proto:
x58⁄ú (.ex.Host
4
	e59.protoex
host.proto:
x59€ú (.ex.Host
4
	e60.protoex
host.proto:
x60‹ú (.ex.Host
4
	e61.protoex
host.proto:
x61›ú (.ex.Host
4
	e62.protoex
host.proto:
x62ﬁú (.ex.Host
4
	e63.protoex
host.proto:
x63ﬂú (.ex.Host
4
	e64.protoex
host.proto:
x64‡ú (.ex.Host
4
	e65.protoex
host.proto:
x65·ú (.ex.Host
4
	e66.protoex
host.proto:
x66‚ú (.ex.Host
4
	e67.protoex
host.proto:
x67„ú (.ex.Host
4
	e68.protoex
host.proto:
x68‰ú (.ex.Host
4
	e69.protoex
host.proto:
x69Âú (.ex.Host
4
	e70.protoex
host.proto:
x70Êú (.ex.Host
4
	e71.protoex
host.proto:
x71Áú (.ex.Host
4
	e72.protoex
host.proto:
x72Ëú (.ex.Host
4
	e73.protoex
host.proto:
x73Èú (.ex.Host
4
	e74.protoex
host.proto:
x74Íú (.ex.Host
4
	e75.protoex
host.proto:
x75Îú (.ex.Host
4
	e76.protoex
host.proto:
x76Ïú (.ex.Host
4
	e77.protoex
host.proto:
x77Ìú (.ex.Host
4
	e78.protoex
host.proto:
x78Óú (.ex.Host
4
	e79.protoex
host.proto:
x79Ôú (.ex.Host
4
	e80.protoex
host.proto:
x80ú (.ex.Host
4
	e81.protoex
host.proto:
x81Òú (.ex.Host
4
	e82.protoex
host.proto:
x82Úú (.ex.Host
4
	e83.protoex
host.proto:
x83Ûú (.ex.Host
4
	e84.protoex
host.proto:
x84Ùú (.ex.Host
4
	e85.protoex
host.proto:
x85ıú (.ex.Host
4
	e86.protoex
host.proto:
x86ˆú (.ex.Host
4
	e87.protoex
host.proto:
x87˜ú (.ex.Host
4
	e88.protoex
host.proto:
x88¯ú (.ex.Host
4
	e89.protoex
host.proto:
x89˘ú (.ex.Host
4
	e90.protoex
host.proto:
x90˙ú (.ex.Host
4
	e91.protoex
host.proto:
x91˚ú (.ex.Host
4
	e92.protoex
host.proto:
x92¸ú (.ex.Host
4
	e93.protoex
host.proto:
x93˝ú (.ex.Host
4
	e94.protoex
host.proto:
x94˛ú (.ex.Host
4
	e95.protoex
host.proto:
x95ˇú (.ex.Host
4
	e96.protoex
host.proto:
x96Äù (.ex.Host
4
	e97.protoex
host.proto:
x97Åù (.ex.Host
4
	e98.protoex
host.proto:
x98Çù (.ex.Host
4
	e99.protoex
host.proto:
x99Éù (.ex.Host
6

e100.protoex
host.proto:
x100Ñù (.ex.Host
6

e101.protoex
host.proto:
x101Öù (.ex.Host
6

e102.protoex
host.proto:
x102Üù (.ex.Host
6

e103.protoex
host.proto:
x103áù (.ex.Host
6

e104.protoex
host.proto:
x104àù (.ex.Host
6

e105.protoex
host.proto:
x105âù (.ex.Host
6

e106.protoex
host.proto:
x106äù (.ex.Host
6

e107.protoex
host.proto:
x107ãù (.ex.Host
6

e108.protoex
host.proto:
x108åù (.ex.Host
6

e109.protoex
host.proto:
x109çù (.ex.Host
6

e110.protoex
host.proto:
x110éù (.ex.Host
6

e111.protoex
host.proto:
x111èù (.ex.Host
6

e112.protoex
host.proto:
x112êù (.ex.Host
6

e113.protoex
host.proto:
x113ëù (.ex.Host
6

e114.protoex
host.proto:
x114íù (.ex.Host
6

e115.protoex
host.proto:
x115ìù (.ex.Host
6

e116.protoex
host.proto:
x116îù (.ex.Host
6

e117.protoex
host.proto:
x117ïù (.ex.Host
6

e118.protoex
host.proto:
x118ñù (.ex.Host
6

e119.protoex
host.proto:
x119óù (.ex.Host
6

e120.protoex
host.proto:
x120òù (.ex.Host
6

e121.protoex
host.proto:
x121ôù (.ex.Host
6

e122.protoex
host.proto:
x122öù (.ex.Host
6

e123.protoex
host.proto:
x123õù (.ex.Host
6

e124.protoex
host.proto:
x124úù (.ex.Host
6

e125.protoex
host.proto:
x125ùù (.ex.Host
6

e126.protoex
host.proto:
x126ûù (.ex.Host
6

e127.protoex
host.proto:
x127üù (.ex.Host
6

e128.protoex
host.proto:
x128†ù (.ex.Host
6

e129.protoex
host.proto:
x129°ù (.ex.Host
6

e130.protoex
host.proto:
x130¢ù (.ex.Host
6

e131.protoex
host.proto:
x131£ù (.ex.Host
6

e132.protoex
host.proto:
x132§ù (.ex.Host
6

e133.protoex
host.proto:
x133•ù (.ex.Host
6

e134.protoex
host.proto:
x134¶ù (.ex.Host
6

e135.protoex
host.proto:
x135ßù (.ex.Host
6

e136.protoex
host.proto:
x136®ù (.ex.Host
6

e137.protoex
host.proto:
x137©ù (.ex.Host
6

e138.protoex
host.proto:
x138™ù (.ex.Host
6

e139.protoex
host.proto:
x139´ù (.ex.Host
6

e140.protoex
host.proto:
x140¨ù (.ex.Host
6

e141.protoex
host.proto:
x141≠ù (.ex.Host
6

e142.protoex
host.proto:
x142Æù (.ex.Host
6

e143.protoex
host.proto:
x143Øù (.ex.Host
6

e144.protoex
host.proto:
x144∞ù (.ex.Host
6

e145.protoex
host.proto:
x145±ù (.ex.Host
6

e146.protoex
host.proto:
x146≤ù (.ex.Host
6

e147.protoex
host.proto:
x147≥ù (.ex.Host
6

e148.protoex
host.proto:
x148¥ù (.ex.Host
6

e149.protoex
host.proto:
x149µù (.ex.Host
6

e150.protoex
host.proto:
x150∂ù (.ex.Host
6

e151.protoex
host.proto:
x151∑ù (.ex.Host
6

e152.protoex
host.proto:
x152∏ù (.ex.Host
6

e153.protoex
host.proto:
x153πù (.ex.Host
6

e154.protoex
host.proto:
x154∫ù (.ex.Host
6

e155.protoex
host.proto:
x155ªù (.ex.Host
6

e156.protoex
host.proto:
x156ºù (.ex.Host
6

e157.protoex
host.proto:
x157Ωù (.ex.Host
6

e158.protoex
host.proto:
x158æù (.ex.Host
6

e159.protoex
host.proto:
x159øù (.ex.Host
6

e160.protoex
host.proto:
x160¿ù (.ex.Host
6

e161.protoex
host.proto:
x161¡ù (.ex.Host
6

e162.protoex
host.proto:
x162¬ù (.ex.Host
6

e163.protoex
host.proto:
x163√ù (.ex.Host
6

e164.protoex
host.proto:
x164ƒù (.ex.Host
6

e165.protoex
host.proto:
x165≈ù (.ex.Host
6

e166.protoex
host.proto:
x166∆ù (.ex.Host
6

e167.protoex
host.proto:
x167«ù (.ex.Host
6

e168.protoex
host.proto:
x168»ù (.ex.Host
6

e169.protoex
host.proto:
x169…ù (.ex.Host
6

e170.protoex
host.proto:
x170 ù (.ex.Host
6

e171.protoex
host.proto:
x171Àù (.ex.Host
6

e172.protoex
host.proto:
x172Ãù (.ex.Host
6

e173.protoex
host.proto:
x173Õù (.ex.Host
6

e174.protoex
host.proto:
x174Œù (.ex.Host
6

e175.protoex
host.proto:
x175œù (.ex.Host
6

e176.protoex
host.proto:
x176–ù (.ex.Host
6

e177.protoex
host.proto:
x177—ù (.ex.Host
6

e178.protoex
host.proto:
x178“ù (.ex.Host
6

e179.protoex
host.proto:
x179”ù (.ex.Host
6

e180.protoex
host.proto:
x180‘ù (.ex.Host
6

e181.protoex
host.proto:
x181’ù (.ex.Host
6

e182.protoex
host.proto:
x182÷ù (.ex.Host
6

e183.protoex
host.proto:
x183◊ù (.ex.Host
6

e184.protoex
host.proto:
x184ÿù (.ex.Host
6

e185.protoex
host.proto:
x185Ÿù (.ex.Host
6

e186.protoex
host.proto:
x186⁄ù (.ex.Host
6

e187.protoex
host.proto:
x187€ù (.ex.Host
6

e188.protoex
host.proto:
x188‹ù (.ex.Host
6

e189.protoex
host.proto:
x189›ù (.ex.Host
6

e190.protoex
host.proto:
x190ﬁù (.ex.Host
6

e191.protoex
host.proto:
x191ﬂù (.ex.Host
6

e192.protoex
host.proto:
x192‡ù (.ex.Host
6

e193.protoex
host.proto:
x193·ù (.ex.Host
6

e194.protoex
host.proto:
x194‚ù (.ex.Host
6

e195.protoex
host.proto:
x195„ù (.ex.Host
6

e196.protoex
host.proto:
x196‰ù (.ex.Host
6

e197.protoex
host.proto:
x197Âù (.ex.Host
6

e198.protoex
host.proto:
x198Êù (.ex.Host
6

e199.protoex
host.proto:
x199Áù (.ex.Host
6

e200.protoex
host.proto:
x200Ëù (.ex.Host
6

e201.protoex
host.proto:
x201Èù (.ex.Host
6

e202.protoex
host.proto:
x202Íù (.ex.Host
6

e203.protoex
host.proto:
x203Îù (.ex.Host
6

e204.protoex
host.proto:
x204Ïù (.ex.Host
6

e205.protoex
host.proto:
x205Ìù (.ex.Host
6

e206.protoex
host.proto:
x206Óù (.ex.Host
6

e207.protoex
host.proto:
x207Ôù (.ex.Host
6

e208.protoex
host.proto:
x208ù (.ex.Host
6

e209.protoex
host.proto:
x209Òù (.ex.Host
6

e210.protoex
host.proto:
x210Úù (.ex.Host
6

e211.protoex
host.proto:
x211Ûù (.ex.Host
6

e212.protoex
host.proto:
x212Ùù (.ex.Host
6

e213.protoex
host.proto:
x213ıù (.ex.Host
6

e214.protoex
host.proto:
x214ˆù (.ex.Host
6

e215.protoex
host.proto:
x215˜ù (.ex.Host
6

e216.protoex
host.proto:
x216¯ù (.ex.Host
6

e217.protoex
host.proto:
x217˘ù (.ex.Host
6

e218.protoex
host.proto:
x218˙ù (.ex.Host
6

e219.protoex
host.proto:
x219˚ù (.ex.Host
6

e220.protoex
host.proto:
x220¸ù (.ex.Host
6

e221.protoex
host.proto:
x221˝ù (.ex.Host
6

e222.protoex
host.proto:
x222˛ù (.ex.Host
6

e223.protoex
host.proto:
x223ˇù (.ex.Host
6

e224.protoex
host.proto:
x224Äû (.ex.Host
6

e225.protoex
host.proto:
x225Åû (.ex.Host
6

e226.protoex
host.proto:
x226Çû (.ex.Host
6

e227.protoex
host.proto:
x227Éû (.ex.Host
6

e228.protoex
host.proto:
x228Ñû (.ex.Host
6

e229.protoex
host.proto:
x229Öû (.ex.Host
6

e230.protoex
host.proto:
x230Üû (.ex.Host
6

e231.protoex
host.proto:
x231áû (.ex.Host
6

e232.protoex
host.proto:
x232àû (.ex.Host
6

e233.protoex
host.proto:
x233âû (.ex.Host
6

e234.protoex
host.proto:
x234äû (.ex.Host
6

e235.protoex
host.proto:
x235ãû (.ex.Host
6

e236.protoex
host.proto:
x236åû (.ex.Host
6

e237.protoex
host.proto:
x237çû (.ex.Host
6

e238.protoex
host.proto:
x238éû (.ex.Host
6

e239.protoex
host.proto:
x239èû (.ex.Host
6

e240.protoex
host.proto:
x240êû (.ex.Host
6

e241.protoex
host.proto:
x241ëû (.ex.Host
6

e242.protoex
host.proto:
x242íû (.ex.Host
6

e243.protoex
host.proto:
x243ìû (.ex.Host
6

e244.protoex
host.proto:
x244îû (.ex.Host
6

e245.protoex
host.proto:
x245ïû (.ex.Host
6

e246.protoex
host.proto:
x246ñû (.ex.Host
6

e247.protoex
host.proto:
x247óû (.ex.Host
6

e248.protoex
host.proto:
x248òû (.ex.Host
6

e249.protoex
host.proto:
x249ôû (.ex.Host
6

e250.protoex
host.proto:
x250öû (.ex.Host
6

e251.protoex
host.proto:
x251õû (.ex.Host
6

e252.protoex
host.proto:
x252úû (.ex.Host
6

e253.protoex
host.proto:
x253ùû (.ex.Host
6

e254.protoex
host.proto:
x254ûû (.ex.Host
6

e255.protoex
host.proto:
x255üû (.ex.Host
6

e256.protoex
host.proto:
x256†û (.ex.Host
6

e257.protoex
host.proto:
x257°û (.ex.Host
6

e258.protoex
host.proto:
x258¢û (.ex.Host
6

e259.protoex
host.proto:
x259£û (.ex.Host
6

e260.protoex
host.proto:
x260§û (.ex.Host
6

e261.protoex
host.proto:
x261•û (.ex.Host
6

e262.protoex
host.proto:
x262¶û (.ex.Host
6

e263.protoex
host.proto:
x263ßû (.ex.Host
6

e264.protoex
host.proto:
x264®û (.ex.Host
6

e265.protoex
host.proto:
x265©û (.ex.Host
6

e266.protoex
host.proto:
x266™û (.ex.Host
6

e267.protoex
host.proto:
x267´û (.ex.Host
6

e268.protoex
host.proto:
x268¨û (.ex.Host
6

e269.protoex
host.proto:
x269≠û (.ex.Host
6

e270.protoex
host.proto:
x270Æû (.ex.Host
6

e271.protoex
host.proto:
x271Øû (.ex.Host
6

e272.protoex
host.proto:
x272∞û (.ex.Host
6

e273.protoex
host.proto:
x273±û (.ex.Host
6

e274.protoex
host.proto:
x274≤û (.ex.Host
6

e275.protoex
host.proto:
x275≥û (.ex.Host
6

e276.protoex
host.proto:
x276¥û (.ex.Host
6

e277.protoex
host.proto:
x277µû (.ex.Host
6

e278.protoex
host.proto:
x278∂û (.ex.Host
6

e279.protoex
host.proto:
x279∑û (.ex.Host
6

e280.protoex
host.proto:
x280∏û (.ex.Host
6

e281.protoex
host.proto:
x281πû (.ex.Host
6

e282.protoex
host.proto:
x282∫û (.ex.Host
6

e283.protoex
host.proto:
x283ªû (.ex.Host
6

e284.protoex
host.proto:
x284ºû (.ex.Host
6

e285.protoex
host.proto:
x285Ωû (.ex.Host
6

e286.protoex
host.proto:
x286æû (.ex.Host
6

e287.protoex
host.proto:
x287øû (.ex.Host
6

e288.protoex
host.proto:
x288¿û (.ex.Host
6

e289.protoex
host.proto:
x289¡û (.ex.Host
6

e290.protoex
host.proto:
x290¬û (.ex.Host
6

e291.protoex
host.proto:
x291√û (.ex.Host
6

e292.protoex
host.proto:
x292ƒû (.ex.Host
6

e293.protoex
host.proto:
x293≈û (.ex.Host
6

e294.protoex
host.proto:
x294∆û (.ex.Host
6

e295.protoex
host.proto:
x295«û (.ex.Host
6

e296.protoex
host.proto:
x296»û (.ex.Host
6

e297.protoex
host.proto:
x297…û (.ex.Host
6

e298.protoex
host.proto:
x298 û (.ex.Host
6

e299.protoex
host.proto:
x299Àû (.ex.Host
6

e300.protoex
host.proto:
x300Ãû (.ex.Host
6

e301.protoex
host.proto:
x301Õû (.ex.Host
6

e302.protoex
host.proto:
x302Œû (.ex.Host
6

e303.protoex
host.proto:
x303œû (.ex.Host
6

e304.protoex
host.proto:
x304–û (.ex.Host
6

e305.protoex
host.proto:
x305—û (.ex.Host
6

e306.protoex
host.proto:
x306“û (.ex.Host
6

e307.protoex
host.proto:
x307”û (.ex.Host
6

e308.protoex
host.proto:
x308‘û (.ex.Host
6

e309.protoex
host.proto:
x309’û (.ex.Host
6

e310.protoex
host.proto:
x310÷û (.ex.Host
6

e311.protoex
host.proto:
x311◊û (.ex.Host
6

e312.protoex
host.proto:
x312ÿû (.ex.Host
6

e313.protoex
host.proto:
x313Ÿû (.ex.Host
6

e314.protoex
host.proto:
x314⁄û (.ex.Host
6

e315.protoex
host.proto:
x315€û (.ex.Host
6

e316.protoex
host.proto:
x316‹û (.ex.Host
6

e317.protoex
host.proto:
x317›û (.ex.Host
6

e318.protoex
host.proto:
x318ﬁû (.ex.Host
6

e319.protoex
host.proto:
x319ﬂû (.ex.Host
6

e320.protoex
host.proto:
x320‡û (.ex.Host
6

e321.protoex
host.proto:
x321·û (.ex.Host
6

e322.protoex
host.proto:
x322‚û (.ex.Host
6

e323.protoex
host.proto:
x323„û (.ex.Host
6

e324.protoex
host.proto:
x324‰û (.ex.Host
6

e325.protoex
host.proto:
x325Âû (.ex.Host
6

e326.protoex
host.proto:
x326Êû (.ex.Host
6

e327.protoex
host.proto:
x327Áû (.ex.Host
6

e328.protoex
host.proto:
x328Ëû (.ex.Host
6

e329.protoex
host.proto:
x329Èû (.ex.Host
6

e330.protoex
host.proto:
x330Íû (.ex.Host
6

e331.protoex
host.proto:
x331Îû (.ex.Host
6

e332.protoex
host.proto:
x332Ïû (.ex.Host
6

e333.protoex
host.proto:
x333Ìû (.ex.Host
6

e334.protoex
host.proto:
x334Óû (.ex.Host
6

e335.protoex
host.proto:
x335Ôû (.ex.Host
6

e336.protoex
host.proto:
x336û (.ex.Host
6

e337.protoex
host.proto:
x337Òû (.ex.Host
6

e338.protoex
host.proto:
x338Úû (.ex.Host
6

e339.protoex
host.proto:
x339Ûû (.ex.Host
6

e340.protoex
host.proto:
x340Ùû (.ex.Host
6

e341.protoex
host.proto:
x341ıû (.ex.Host
6

e342.protoex
host.proto:
x342ˆû (.ex.Host
6

e343.protoex
host.proto:
x343˜û (.ex.Host
6

e344.protoex
host.proto:
x344¯û (.ex.Host
6

e345.protoex
host.proto:
x345˘û (.ex.Host
6

e346.protoex
host.proto:
x346˙û (.ex.Host
6

e347.protoex
host.proto:
x347˚û (.ex.Host
6

e348.protoex
host.proto:
x348¸û (.ex.Host
6

e349.protoex
host.proto:
x349˝û (.ex.Host
6

e350.protoex
host.proto:
x350˛û (.ex.Host
6

e351.protoex
host.proto:
x351ˇû (.ex.Host
6

e352.protoex
host.proto:
x352Äü (.ex.Host
6

e353.protoex
host.proto:
x353Åü (.ex.Host
6

e354.protoex
host.proto:
x354Çü (.ex.Host
6

e355.protoex
host.proto:
x355Éü (.ex.Host
6

e356.protoex
host.proto:
x356Ñü (.ex.Host
6

e357.protoex
host.proto:
x357Öü (.ex.Host
6

e358.protoex
host.proto:
x358Üü (.ex.Host
6

e359.protoex
host.proto:
x359áü (.ex.Host
6

e360.protoex
host.proto:
x360àü (.ex.Host
6

e361.protoex
host.proto:
x361âü (.ex.Host
6

e362.protoex
host.proto:
x362äü (.ex.Host
6

e363.protoex
host.proto:
x363ãü (.ex.Host
6

e364.protoex
host.proto:
x364åü (.ex.Host
6

e365.protoex
host.proto:
x365çü (.ex.Host
6

e366.protoex
host.proto:
x366éü (.ex.Host
6

e367.protoex
host.proto:
x367èü (.ex.Host
6

e368.protoex
host.proto:
x368êü (.ex.Host
6

e369.protoex
host.proto:
x369ëü (.ex.Host
6

e370.protoex
host.proto:
x370íü (.ex.Host
6

e371.protoex
host.proto:
x371ìü (.ex.Host
6

e372.protoex
host.proto:
x372îü (.ex.Host
6

e373.protoex
host.proto:
x373ïü (.ex.Host
6

e374.protoex
host.proto:
x374ñü (.ex.Host
6

e375.protoex
host.proto:
x375óü (.ex.Host
6

e376.protoex
host.proto:
x376òü (.ex.Host
6

e377.protoex
host.proto:
x377ôü (.ex.Host
6

e378.protoex
host.proto:
x378öü (.ex.Host
6

e379.protoex
host.proto:
x379õü (.ex.Host
6

e380.protoex
host.proto:
x380úü (.ex.Host
6

e381.protoex
host.proto:
x381ùü (.ex.Host
6

e382.protoex
host.proto:
x382ûü (.ex.Host
6

e383.protoex
host.proto:
x383üü (.ex.Host
6

e384.protoex
host.proto:
x384†ü (.ex.Host
6

e385.protoex
host.proto:
x385°ü (.ex.Host
6

e386.protoex
host.proto:
x386¢ü (.ex.Host
6

e387.protoex
host.proto:
x387£ü (.ex.Host
6

e388.protoex
host.proto:
x388§ü (.ex.Host
6

e389.protoex
host.proto:
x389•ü (.ex.Host
6

e390.protoex
host.proto:
x390¶ü (.ex.Host
6

e391.protoex
host.proto:
x391ßü (.ex.Host
6

e392.protoex
host.proto:
x392®ü (.ex.Host
6

e393.protoex
host.proto:
x393©ü (.ex.Host
6

e394.protoex
host.proto:
x394™ü (.ex.Host
6

e395.protoex
host.proto:
x395´ü (.ex.Host
6

e396.protoex
host.proto:
x396¨ü (.ex.Host
6

e397.protoex
host.proto:
x397≠ü (.ex.Host
6

e398.protoex
host.proto:
x398Æü (.ex.Host
6

e399.protoex
host.proto:
x399Øü (.ex.Host
6

e400.protoex
host.proto:
x400∞ü (.ex.Host
6

e401.protoex
host.proto:
x401±ü (.ex.Host
6

e402.protoex
host.proto:
x402≤ü (.ex.Host
6

e403.protoex
host.proto:
x403≥ü (.ex.Host
6

e404.protoex
host.proto:
x404¥ü (.ex.Host
6

e405.protoex
host.proto:
x405µü (.ex.Host
6

e406.protoex
host.proto:
x406∂ü (.ex.Host
6

e407.protoex
host.proto:
x407∑ü (.ex.Host
6

e408.protoex
host.proto:
x408∏ü (.ex.Host
6

e409.protoex
host.proto:
x409πü (.ex.Host
6

e410.protoex
host.proto:
x410∫ü (.ex.Host
6

e411.protoex
host.proto:
x411ªü (.ex.Host
6

e412.protoex
host.proto:
x412ºü (.ex.Host
6

e413.protoex
host.proto:
x413Ωü (.ex.Host
6

e414.protoex
host.proto:
x414æü (.ex.Host
6

e415.protoex
host.proto:
x415øü (.ex.Host
6

e416.protoex
host.proto:
x416¿ü (.ex.Host
6

e417.protoex
host.proto:
x417¡ü (.ex.Host
6

e418.protoex
host.proto:
x418¬ü (.ex.Host
6

e419.protoex
host.proto:
x419√ü (.ex.Host
6

e420.protoex
host.proto:
x420ƒü (.ex.Host
6

e421.protoex
host.proto:
x421≈ü (.ex.Host
6

e422.protoex
host.proto:
x422∆ü (.ex.Host
6

e423.protoex
host.proto:
x423«ü (.ex.Host
6

e424.protoex
host.proto:
x424»ü (.ex.Host
6

e425.protoex
host.proto:
x425…ü (.ex.Host
6

e426.protoex
host.proto:
x426 ü (.ex.Host
6

e427.protoex
host.proto:
x427Àü (.ex.Host
6

e428.protoex
host.proto:
x428Ãü (.ex.Host
6

e429.protoex
host.proto:
x429Õü (.ex.Host
6

e430.protoex
host.proto:
x430Œü (.ex.Host
6

e431.protoex
host.proto:
x431œü (.ex.Host
6

e432.protoex
host.proto:
x432–ü (.ex.Host
6

e433.protoex
host.proto:
x433—ü (.ex.Host
6

e434.protoex
host.proto:
x434“ü (.ex.Host
6

e435.protoex
host.proto:
x435”ü (.ex.Host
6

e436.protoex
host.proto:
x436‘ü (.ex.Host
6

e437.protoex
host.proto:
x437’ü (.ex.Host
6

e438.protoex
host.proto:
x438÷ü (.ex.Host
6

e439.protoex
host.proto:
x439◊ü (.ex.Host
6

e440.protoex
host.proto:
x440ÿü (.ex.Host
6

e441.protoex
host.proto:
x441Ÿü (.ex.Host
6

e442.protoex
host.proto:
x442⁄ü (.ex.Host
6

e443.protoex
host.proto:
x443€ü (.ex.Host
6

e444.protoex
host.proto:
x444‹ü (.ex.Host
6

e445.protoex
host.proto:
x445›ü (.ex.Host
6

e446.protoex
host.proto:
x446ﬁü (.ex.Host
6

e447.protoex
host.proto:
x447ﬂü (.ex.Host
6

e448.protoex
host.proto:
x448‡ü (.ex.Host
6

e449.protoex
host.proto:
x449·ü (.ex.Host
6

e450.protoex
host.proto:
x450‚ü (.ex.Host
6

e451.protoex
host.proto:
x451„ü (.ex.Host
6

e452.protoex
host.proto:
x452‰ü (.ex.Host
6

e453.protoex
host.proto:
x453Âü (.ex.Host
6

e454.protoex
host.proto:
x454Êü (.ex.Host
6

e455.protoex
host.proto:
x455Áü (.ex.Host
6

e456.protoex
host.proto:
x456Ëü (.ex.Host
6

e457.protoex
host.proto:
x457Èü (.ex.Host
6

e458.protoex
host.proto:
x458Íü (.ex.Host
6

e459.protoex
host.proto:
x459Îü (.ex.Host
6

e460.protoex
host.proto:
x460Ïü (.ex.Host
6

e461.protoex
host.proto:
x461Ìü (.ex.Host
6

e462.protoex
host.proto:
x462Óü (.ex.Host
6

e463.protoex
host.proto:
x463Ôü (.ex.Host
6

e464.protoex
host.proto:
x464ü (.ex.Host
6

e465.protoex
host.proto:
x465Òü (.ex.Host
6

e466.protoex
host.proto:
x466Úü (.ex.Host
6

e467.protoex
host.proto:
x467Ûü (.ex.Host
6

e468.protoex
host.proto:
x468Ùü (.ex.Host
6

e469.protoex
host.proto:
x469ıü (.ex.Host
6

e470.protoex
host.proto:
x470ˆü (.ex.Host
6

e471.protoex
host.proto:
x471˜ü (.ex.Host
6

e472.protoex
host.proto:
x472¯ü (.ex.Host
6

e473.protoex
host.proto:
x473˘ü (.ex.Host
6

e474.protoex
host.proto:
x474˙ü (.ex.Host
6

e475.protoex
host.proto:
x475˚ü (.ex.Host
6

e476.protoex
host.proto:
x476¸ü (.ex.Host
6

e477.protoex
host.proto:
x477˝ü (.ex.Host
6

e478.protoex
host.proto:
x478˛ü (.ex.Host
6

e479.protoex
host.proto:
x479ˇü (.ex.Host
6

e480.protoex
host.proto:
x480Ä† (.ex.Host
6

e481.protoex
host.proto:
x481Å† (.ex.Host
6

e482.protoex
host.proto:
x482Ç† (.ex.Host
6

e483.protoex
host.proto:
x483É† (.ex.Host
6

e484.protoex
host.proto:
x484Ñ† (.ex.Host
6

e485.protoex
host.proto:
x485Ö† (.ex.Host
6

e486.protoex
host.proto:
x486Ü† (.ex.Host
6

e487.protoex
host.proto:
x487á† (.ex.Host
6

e488.protoex
host.proto:
x488à† (.ex.Host
6

e489.protoex
host.proto:
x489â† (.ex.Host
6

e490.protoex
host.proto:
x490ä† (.ex.Host
6

e491.protoex
host.proto:
x491ã† (.ex.Host
6

e492.protoex
host.proto:
x492å† (.ex.Host
6

e493.protoex
host.proto:
x493ç† (.ex.Host
6

e494.protoex
host.proto:
x494é† (.ex.Host
6

e495.protoex
host.proto:
x495è† (.ex.Host
6

e496.protoex
host.proto:
x496ê† (.ex.Host
6

e497.protoex
host.proto:
x497ë† (.ex.Host
6

e498.protoex
host.proto:
x498í† (.ex.Host
6

e499.protoex
host.proto:
x499ì† (.ex.Host
6

e500.protoex
host.proto:
x500î† (.ex.Host
6

e501.protoex
host.proto:
x501ï† (.ex.Host
6

e502.protoex
host.proto:
x502ñ† (.ex.Host
6

e503.protoex
host.proto:
x503ó† (.ex.Host
6

e504.protoex
host.proto:
x504ò† (.ex.Host
6

e505.protoex
host.proto:
x505ô† (.ex.Host
6

e506.protoex
host.proto:
x506ö† (.ex.Host
6

e507.protoex
host.proto:
x507õ† (.ex.Host
6

e508.protoex
host.proto:
x508ú† (.ex.Host
6

e509.protoex
host.proto:
x509ù† (.ex.Host
6

e510.protoex
host.proto:
x510û† (.ex.Host
6

e511.protoex
host.proto:
x511ü† (.ex.Host
6

e512.protoex
host.proto:
x512†† (.ex.Host
6

e513.protoex
host.proto:
x513°† (.ex.Host
6

e514.protoex
host.proto:
x514¢† (.ex.Host
6

e515.protoex
host.proto:
x515£† (.ex.Host
6

e516.protoex
host.proto:
x516§† (.ex.Host
6

e517.protoex
host.proto:
x517•† (.ex.Host
6

e518.protoex
host.proto:
x518¶† (.ex.Host
6

e519.protoex
host.proto:
x519ß† (.ex.Host
6

e520.protoex
host.proto:
x520®† (.ex.Host
6

e521.protoex
host.proto:
x521©† (.ex.Host
6

e522.protoex
host.proto:
x522™† (.ex.Host
6

e523.protoex
host.proto:
x523´† (.ex.Host
6

e524.protoex
host.proto:
x524¨† (.ex.Host
6

e525.protoex
host.proto:
x525≠† (.ex.Host
6

e526.protoex
host.proto:
x526Æ† (.ex.Host
6

e527.protoex
host.proto:
x527Ø† (.ex.Host
6

e528.protoex
host.proto:
x528∞† (.ex.Host
6

e529.protoex
host.proto:
x529±† (.ex.Host
6

e530.protoex
host.proto:
x530≤† (.ex.Host
6

e531.protoex
host.proto:
x531≥† (.ex.Host
6

e532.protoex
host.proto:
x532¥† (.ex.Host
6

e533.protoex
host.proto:
x533µ† (.ex.Host
6

e534.protoex
host.proto:
x534∂† (.ex.Host
6

e535.protoex
host.proto:
x535∑† (.ex.Host
6

e536.protoex
host.proto:
x536∏† (.ex.Host
6

e537.protoex
host.proto:
x537π† (.ex.Host
6

e538.protoex
host.proto:
x538∫† (.ex.Host
6

e539.protoex
host.proto:
x539ª† (.ex.Host
6

e540.protoex
host.proto:
x540º† (.ex.Host
6

e541.protoex
host.proto:
x541Ω† (.ex.Host
6

e542.protoex
host.proto:
x542æ† (.ex.Host
6

e543.protoex
host.proto:
x543ø† (.ex.Host
6

e544.protoex
host.proto:
x544¿† (.ex.Host
6

e545.protoex
host.proto:
x545¡† (.ex.Host
6

e546.protoex
host.proto:
x546¬† (.ex.Host
6

e547.protoex
host.proto:
x547√† (.ex.Host
6

e548.protoex
host.proto:
x548ƒ† (.ex.Host
6

e549.protoex
host.proto:
x549≈† (.ex.Host
6

e550.protoex
host.proto:
x550∆† (.ex.Host
6

e551.protoex
host.proto:
x551«† (.ex.Host
6

e552.protoex
host.proto:
x552»† (.ex.Host
6

e553.protoex
host.proto:
x553…† (.ex.Host
6

e554.protoex
host.proto:
x554 † (.ex.Host
6

e555.protoex
host.proto:
x555À† (.ex.Host
6

e556.protoex
host.proto:
x556Ã† (.ex.Host
6

e557.protoex
host.proto:
x557Õ† (.ex.Host
6

e558.protoex
host.proto:
x558Œ† (.ex.Host
6

e559.protoex
host.proto:
x559œ† (.ex.Host
6

e560.protoex
host.proto:
x560–† (.ex.Host
6

e561.protoex
host.proto:
x561—† (.ex.Host
6

e562.protoex
host.proto:
x562“† (.ex.Host
6

e563.protoex
host.proto:
x563”† (.ex.Host
6

e564.protoex
host.proto:
x564‘† (.ex.Host
6

e565.protoex
host.proto:
x565’† (.ex.Host
6

e566.protoex
host.proto:
x566÷† (.ex.Host
6

e567.protoex
host.proto:
x567◊† (.ex.Host
6

e568.protoex
host.proto:
x568ÿ† (.ex.Host
6

e569.protoex
host.proto:
x569Ÿ† (.ex.Host
6

e570.protoex
host.proto:
x570⁄† (.ex.Host
6

e571.protoex
host.proto:
x571€† (.ex.Host
6

e572.protoex
host.proto:
x572‹† (.ex.Host
6

e573.protoex
host.proto:
x573›† (.ex.Host
6

e574.protoex
host.proto:
x574ﬁ† (.ex.Host
6

e575.protoex
host.proto:
x575ﬂ† (.ex.Host
6

e576.protoex
host.proto:
x576‡† (.ex.Host
6

e577.protoex
host.proto:
x577·† (.ex.Host
6

e578.protoex
host.proto:
x578‚† (.ex.Host
6

e579.protoex
host.proto:
x579„† (.ex.Host
6

e580.protoex
host.proto:
x580‰† (.ex.Host
6

e581.protoex
host.proto:
x581Â† (.ex.Host
6

e582.protoex
host.proto:
x582Ê† (.ex.Host
6

e583.protoex
host.proto:
x583Á† (.ex.Host
6

e584.protoex
host.proto:
x584Ë† (.ex.Host
6

e585.protoex
host.proto:
x585È† (.ex.Host
6

e586.protoex
host.proto:
x586Í† (.ex.Host
6

e587.protoex
host.proto:
x587Î† (.ex.Host
6

e588.protoex
host.proto:
x588Ï† (.ex.Host
6

e589.protoex
host.proto:
x589Ì† (.ex.Host
6

e590.protoex
host.proto:
x590Ó† (.ex.Host
6

e591.protoex
host.proto:
x591Ô† (.ex.Host
6

e592.protoex
host.proto:
x592† (.ex.Host
6

e593.protoex
host.proto:
x593Ò† (.ex.Host
6

e594.protoex
host.proto:
x594Ú† (.ex.Host
6

e595.protoex
host.proto:
x595Û† (.ex.Host
6

e596.protoex
host.proto:
x596Ù† (.ex.Host
6

e597.protoex
host.proto:
x597ı† (.ex.Host
6

e598.protoex
host.proto:
x598ˆ† (.ex.Host
6

e599.protoex
host.proto:
x599˜† (.ex.Host
6

e600.protoex
host.proto:
x600¯† (.ex.Host
6

e601.protoex
host.proto:
x601˘† (.ex.Host
6

e602.protoex
host.proto:
x602˙† (.ex.Host
6

e603.protoex
host.proto:
x603˚† (.ex.Host
6

e604.protoex
host.proto:
x604¸† (.ex.Host
6

e605.protoex
host.proto:
x605˝† (.ex.Host
6

e606.protoex
host.proto:
x606˛† (.ex.Host
6

e607.protoex
host.proto:
x607ˇ† (.ex.Host
6

e608.protoex
host.proto:
x608Ä° (.ex.Host
6

e609.protoex
host.proto:
x609Å° (.ex.Host
6

e610.protoex
host.proto:
x610Ç° (.ex.Host
6

e611.protoex
host.proto:
x611É° (.ex.Host
6

e612.protoex
host.proto:
x612Ñ° (.ex.Host
6

e613.protoex
host.proto:
x613Ö° (.ex.Host
6

e614.protoex
host.proto:
x614Ü° (.ex.Host
6

e615.protoex
host.proto:
x615á° (.ex.Host
6

e616.protoex
host.proto:
x616à° (.ex.Host
6

e617.protoex
host.proto:
x617â° (.ex.Host
6

e618.protoex
host.proto:
x618ä° (.ex.Host
6

e619.protoex
host.proto:
x619ã° (.ex.Host
6

e620.protoex
host.proto:
x620å° (.ex.Host
6

e621.protoex
host.proto:
x621ç° (.ex.Host
6

e622.protoex
host.proto:
x622é° (.ex.Host
6

e623.protoex
host.proto:
x623è° (.ex.Host
6

e624.protoex
host.proto:
x624ê° (.ex.Host
6

e625.protoex
host.proto:
x625ë° (.ex.Host
6

e626.protoex
host.proto:
x626í° (.ex.Host
6

e627.protoex
host.proto:
x627ì° (.ex.Host
6

e628.protoex
host.proto:
x628î° (.ex.Host
6

e629.protoex
host.proto:
x629ï° (.ex.Host
6

e630.protoex
host.proto:
x630ñ° (.ex.Host
6

e631.protoex
host.proto:
x631ó° (.ex.Host
6

e632.protoex
host.proto:
x632ò° (.ex.Host
6

e633.protoex
host.proto:
x633ô° (.ex.Host
6

e634.protoex
host.proto:
x634ö° (.ex.Host
6

e635.protoex
host.proto:
x635õ° (.ex.Host
6

e636.protoex
host.proto:
x636ú° (.ex.Host
6

e637.protoex
host.proto:
x637ù° (.ex.Host
6

e638.protoex
host.proto:
x638û° (.ex.Host
6

e639.protoex
host.proto:
x639ü° (.ex.Host
6

e640.protoex
host.proto:
x640†° (.ex.Host
6

e641.protoex
host.proto:
x641°° (.ex.Host
6

e642.protoex
host.proto:
x642¢° (.ex.Host
6

e643.protoex
host.proto:
x643£° (.ex.Host
6

e644.protoex
host.proto:
x644§° (.ex.Host
6

e645.protoex
host.proto:
x645•° (.ex.Host
6

e646.protoex
host.proto:
x646¶° (.ex.Host
6

e647.protoex
host.proto:
x647ß° (.ex.Host
6

e648.protoex
host.proto:
x648®° (.ex.Host
6

e649.protoex
host.proto:
x649©° (.ex.Host
6

e650.protoex
host.proto:
x650™° (.ex.Host
6

e651.protoex
host.proto:
x651´° (.ex.Host
6

e652.protoex
host.proto:
x652¨° (.ex.Host
6

e653.protoex
host.proto:
x653≠° (.ex.Host
6

e654.protoex
host.proto:
x654Æ° (.ex.Host
6

e655.protoex
host.proto:
x655Ø° (.ex.Host
6

e656.protoex
host.proto:
x656∞° (.ex.Host
6

e657.protoex
host.proto:
x657±° (.ex.Host
6

e658.protoex
host.proto:
x658≤° (.ex.Host
6

e659.protoex
host.proto:
x659≥° (.ex.Host
6

e660.protoex
host.proto:
x660¥° (.ex.Host
6

e661.protoex
host.proto:
x661µ° (.ex.Host
6

e662.protoex
host.proto:
x662∂° (.ex.Host
6

e663.protoex
host.proto:
x663∑° (.ex.Host
6

e664.protoex
host.proto:
x664∏° (.ex.Host
6

e665.protoex
host.proto:
x665π° (.ex.Host
6

e666.protoex
host.proto:
x666∫° (.ex.Host
6

e667.protoex
host.proto:
x667ª° (.ex.Host
6

e668.protoex
host.proto:
x668º° (.ex.Host
6

e669.protoex
host.proto:
x669Ω° (.ex.Host
6

e670.protoex
host.proto:
x670æ° (.ex.Host
6

e671.protoex
host.proto:
x671ø° (.ex.Host
6

e672.protoex
host.proto:
x672¿° (.ex.Host
6

e673.protoex
host.proto:
x673¡° (.ex.Host
6

e674.protoex
host.proto:
x674¬° (.ex.Host
6

e675.protoex
host.proto:
x675√° (.ex.Host
6

e676.protoex
host.proto:
x676ƒ° (.ex.Host
6

e677.protoex
host.proto:
x677≈° (.ex.Host
6

e678.protoex
host.proto:
x678∆° (.ex.Host
6

e679.protoex
host.proto:
x679«° (.ex.Host
6

e680.protoex
host.proto:
x680»° (.ex.Host
6

e681.protoex
host.proto:
x681…° (.ex.Host
6

e682.protoex
host.proto:
x682 ° (.ex.Host
6

e683.protoex
host.proto:
x683À° (.ex.Host
6

e684.protoex
host.proto:
x684Ã° (.ex.Host
6

e685.protoex
host.proto:
x685Õ° (.ex.Host
6

e686.protoex
host.proto:
x686Œ° (.ex.Host
6

e687.protoex
host.proto:
x687œ° (.ex.Host
6

e688.protoex
host.proto:
x688–° (.ex.Host
6

e689.protoex
host.proto:
x689—° (.ex.Host
6

e690.protoex
host.proto:
x690“° (.ex.Host
6

e691.protoex
host.proto:
x691”° (.ex.Host
6

e692.protoex
host.proto:
x692‘° (.ex.Host
6

e693.protoex
host.proto:
x693’° (.ex.Host
6

e694.protoex
host.proto:
x694÷° (.ex.Host
6

e695.protoex
host.proto:
x695◊° (.ex.Host
6

e696.protoex
host.proto:
x696ÿ° (.ex.Host
6

e697.protoex
host.proto:
x697Ÿ° (.ex.Host
6

e698.protoex
host.proto:
x698⁄° (.ex.Host
6

e699.protoex
host.proto:
x699€° (.ex.Host
6

e700.protoex
host.proto:
x700‹° (.ex.Host
6

e701.protoex
host.proto:
x701›° (.ex.Host
6

e702.protoex
host.proto:
x702ﬁ° (.ex.Host
6

e703.protoex
host.proto:
x703ﬂ° (.ex.Host
6

e704.protoex
host.proto:
x704‡° (.ex.Host
6

e705.protoex
host.proto:
x705·° (.ex.Host
6

e706.protoex
host.proto:
x706‚° (.ex.Host
6

e707.protoex
host.proto:
x707„° (.ex.Host
6

e708.protoex
host.proto:
x708‰° (.ex.Host
6

e709.protoex
host.proto:
x709Â° (.ex.Host
6

e710.protoex
host.proto:
x710Ê° (.ex.Host
6

e711.protoex
host.proto:
x711Á° (.ex.Host
6

e712.protoex
host.proto:
x712Ë° (.ex.Host
6

e713.protoex
host.proto:
x713È° (.ex.Host
6

e714.protoex
host.proto:
x714Í° (.ex.Host
6

e715.protoex
host.proto:
x715Î° (.ex.Host
6

e716.protoex
host.proto:
x716Ï° (.ex.Host
6

e717.protoex
host.proto:
x717Ì° (.ex.Host
6

e718.protoex
host.proto:
x718Ó° (.ex.Host
6

e719.protoex
host.proto:
x719Ô° (.ex.Host
6

e720.protoex
host.proto:
x720° (.ex.Host
6

e721.protoex
host.proto:
x721Ò° (.ex.Host
6

e722.protoex
host.proto:
x722Ú° (.ex.Host
6

e723.protoex
host.proto:
x723Û° (.ex.Host
6

e724.protoex
host.proto:
x724Ù° (.ex.Host
6

e725.protoex
host.proto:
x725ı° (.ex.Host
6

e726.protoex
host.proto:
x726ˆ° (.ex.Host
6

e727.protoex
host.proto:
x727˜° (.ex.Host
6

e728.protoex
host.proto:
x728¯° (.ex.Host
6

e729.protoex
host.proto:
x729˘° (.ex.Host
6

e730.protoex
host.proto:
x730˙° (.ex.Host
6

e731.protoex
host.proto:
x731˚° (.ex.Host
6

e732.protoex
host.proto:
x732¸° (.ex.Host
6

e733.protoex
host.proto:
x733˝° (.ex.Host
6

e734.protoex
host.proto:
x734˛° (.ex.Host
6

e735.protoex
host.proto:
x735ˇ° (.ex.Host
6

e736.protoex
host.proto:
x736Ä¢ (.ex.Host
6

e737.protoex
host.proto:
x737Å¢ (.ex.Host
6

e738.protoex
host.proto:
x738Ç¢ (.ex.Host
6

e739.protoex
host.proto:
x739É¢ (.ex.Host
6

e740.protoex
host.proto:
x740Ñ¢ (.ex.Host
6

e741.protoex
host.proto:
x741Ö¢ (.ex.Host
6

e742.protoex
host.proto:
x742Ü¢ (.ex.Host
6

e743.protoex
host.proto:
x743á¢ (.ex.Host
6

e744.protoex
host.proto:
x744à¢ (.ex.Host
6

e745.protoex
host.proto:
x745â¢ (.ex.Host
6

e746.protoex
host.proto:
x746ä¢ (.ex.Host
6

e747.protoex
host.proto:
x747ã¢ (.ex.Host
6

e748.protoex
host.proto:
x748å¢ (.ex.Host
6

e749.protoex
host.proto:
x749ç¢ (.ex.Host
6

e750.protoex
host.proto:
x750é¢ (.ex.Host
6

e751.protoex
host.proto:
x751è¢ (.ex.Host
6

e752.protoex
host.proto:
x752ê¢ (.ex.Host
6

e753.protoex
host.proto:
x753ë¢ (.ex.Host
6

e754.protoex
host.proto:
x754í¢ (.ex.Host
6

e755.protoex
host.proto:
x755ì¢ (.ex.Host
6

e756.protoex
host.proto:
x756î¢ (.ex.Host
6

e757.protoex
host.proto:
x757ï¢ (.ex.Host
6

e758.protoex
host.proto:
x758ñ¢ (.ex.Host
6

e759.protoex
host.proto:
x759ó¢ (.ex.Host
6

e760.protoex
host.proto:
x760ò¢ (.ex.Host
6

e761.protoex
host.proto:
x761ô¢ (.ex.Host
6

e762.protoex
host.proto:
x762ö¢ (.ex.Host
6

e763.protoex
host.proto:
x763õ¢ (.ex.Host
6

e764.protoex
host.proto:
x764ú¢ (.ex.Host
6

e765.protoex
host.proto:
x765ù¢ (.ex.Host
6

e766.protoex
host.proto:
x766û¢ (.ex.Host
6

e767.protoex
host.proto:
x767ü¢ (.ex.Host
6

e768.protoex
host.proto:
x768†¢ (.ex.Host
6

e769.protoex
host.proto:
x769°¢ (.ex.Host
6

e770.protoex
host.proto:
x770¢¢ (.ex.Host
6

e771.protoex
host.proto:
x771£¢ (.ex.Host
6

e772.protoex
host.proto:
x772§¢ (.ex.Host
6

e773.protoex
host.proto:
x773•¢ (.ex.Host
6

e774.protoex
host.proto:
x774¶¢ (.ex.Host
6

e775.protoex
host.proto:
x775ß¢ (.ex.Host
6

e776.protoex
host.proto:
x776®¢ (.ex.Host
6

e777.protoex
host.proto:
x777©¢ (.ex.Host
6

e778.protoex
host.proto:
x778™¢ (.ex.Host
6

e779.protoex
host.proto:
x779´¢ (.ex.Host
6

e780.protoex
host.proto:
x780¨¢ (.ex.Host
6

e781.protoex
host.proto:
x781≠¢ (.ex.Host
6

e782.protoex
host.proto:
x782Æ¢ (.ex.Host
6

e783.protoex
host.proto:
x783Ø¢ (.ex.Host
6

e784.protoex
host.proto:
x784∞¢ (.ex.Host
6

e785.protoex
host.proto:
x785±¢ (.ex.Host
6

e786.protoex
host.proto:
x786≤¢ (.ex.Host
6

e787.protoex
host.proto:
x787≥¢ (.ex.Host
6

e788.protoex
host.proto:
x788¥¢ (.ex.Host
6

e789.protoex
host.proto:
x789µ¢ (.ex.Host
6

e790.protoex
host.proto:
x790∂¢ (.ex.Host
6

e791.protoex
host.proto:
x791∑¢ (.ex.Host
6

e792.protoex
host.proto:
x792∏¢ (.ex.Host
6

e793.protoex
host.proto:
x793π¢ (.ex.Host
6

e794.protoex
host.proto:
x794∫¢ (.ex.Host
6

e795.protoex
host.proto:
x795ª¢ (.ex.Host
6

e796.protoex
host.proto:
x796º¢ (.ex.Host
6

e797.protoex
host.proto:
x797Ω¢ (.ex.Host
6

e798.protoex
host.proto:
x798æ¢ (.ex.Host
6

e799.protoex
host.proto:
x799ø¢ (.ex.Host
6

e800.protoex
host.proto:
x800¿¢ (.ex.Host
6

e801.protoex
host.proto:
x801¡¢ (.ex.Host
6

e802.protoex
host.proto:
x802¬¢ (.ex.Host
6

e803.protoex
host.proto:
x803√¢ (.ex.Host
6

e804.protoex
host.proto:
x804ƒ¢ (.ex.Host
6

e805.protoex
host.proto:
x805≈¢ (.ex.Host
6

e806.protoex
host.proto:
x806∆¢ (.ex.Host
6

e807.protoex
host.proto:
x807«¢ (.ex.Host
6

e808.protoex
host.proto:
x808»¢ (.ex.Host
6

e809.protoex
host.proto:
x809…¢ (.ex.Host
6

e810.protoex
host.proto:
x810 ¢ (.ex.Host
6

e811.protoex
host.proto:
x811À¢ (.ex.Host
6

e812.protoex
host.proto:
x812Ã¢ (.ex.Host
6

e813.protoex
host.proto:
x813Õ¢ (.ex.Host
6

e814.protoex
host.proto:
x814Œ¢ (.ex.Host
6

e815.protoex
host.proto:
x815œ¢ (.ex.Host
6

e816.protoex
host.proto:
x816–¢ (.ex.Host
6

e817.protoex
host.proto:
x817—¢ (.ex.Host
6

e818.protoex
host.proto:
x818“¢ (.ex.Host
6

e819.protoex
host.proto:
x819”¢ (.ex.Host
6

e820.protoex
host.proto:
x820‘¢ (.ex.Host
6

e821.protoex
host.proto:
x821’¢ (.ex.Host
6

e822.protoex
host.proto:
x822÷¢ (.ex.Host
6

e823.protoex
host.proto:
x823◊¢ (.ex.Host
6

e824.protoex
host.proto:
x824ÿ¢ (.ex.Host
6

e825.protoex
host.proto:
x825Ÿ¢ (.ex.Host
6

e826.protoex
host.proto:
x826⁄¢ (.ex.Host
6

e827.protoex
host.proto:
x827€¢ (.ex.Host
6

e828.protoex
host.proto:
x828‹¢ (.ex.Host
6

e829.protoex
host.proto:
x829›¢ (.ex.Host
6

e830.protoex
host.proto:
x830ﬁ¢ (.ex.Host
6

e831.protoex
host.proto:
x831ﬂ¢ (.ex.Host
6

e832.protoex
host.proto:
x832‡¢ (.ex.Host
6

e833.protoex
host.proto:
x833·¢ (.ex.Host
6

e834.protoex
host.proto:
x834‚¢ (.ex.Host
6

e835.protoex
host.proto:
x835„¢ (.ex.Host
6

e836.protoex
host.proto:
x836‰¢ (.ex.Host
6

e837.protoex
host.proto:
x837Â¢ (.ex.Host
6

e838.protoex
host.proto:
x838Ê¢ (.ex.Host
6

e839.protoex
host.proto:
x839Á¢ (.ex.Host
6

e840.protoex
host.proto:
x840Ë¢ (.ex.Host
6

e841.protoex
host.proto:
x841È¢ (.ex.Host
6

e842.protoex
host.proto:
x842Í¢ (.ex.Host
6

e843.protoex
host.proto:
x843Î¢ (.ex.Host
6

e844.protoex
host.proto:
x844Ï¢ (.ex.Host
6

e845.protoex
host.proto:
x845Ì¢ (.ex.Host
6

e846.protoex
host.proto:
x846Ó¢ (.ex.Host
6

e847.protoex
host.proto:
x847Ô¢ (.ex.Host
6

e848.protoex
host.proto:
x848¢ (.ex.Host
6

e849.protoex
host.proto:
x849Ò¢ (.ex.Host
6

e850.protoex
host.proto:
x850Ú¢ (.ex.Host
6

e851.protoex
host.proto:
x851Û¢ (.ex.Host
6

e852.protoex
host.proto:
x852Ù¢ (.ex.Host
6

e853.protoex
host.proto:
x853ı¢ (.ex.Host
6

e854.protoex
host.proto:
x854ˆ¢ (.ex.Host
6

e855.protoex
host.proto:
x855˜¢ (.ex.Host
6

e856.protoex
host.proto:
x856¯¢ (.ex.Host
6

e857.protoex
host.proto:
x857˘¢ (.ex.Host
6

e858.protoex
host.proto:
x858˙¢ (.ex.Host
6

e859.protoex
host.proto:
x859˚¢ (.ex.Host
6

e860.protoex
host.proto:
x860¸¢ (.ex.Host
6

e861.protoex
host.proto:
x861˝¢ (.ex.Host
6

e862.protoex
host.proto:
x862˛¢ (.ex.Host
6

e863.protoex
host.proto:
x863ˇ¢ (.ex.Host
6

e864.protoex
host.proto:
x864Ä£ (.ex.Host
6

e865.protoex
host.proto:
x865Å£ (.ex.Host
6

e866.protoex
host.proto:
x866Ç£ (.ex.Host
6

e867.protoex
host.proto:
x867É£ (.ex.Host
6

e868.protoex
host.proto:
x868Ñ£ (.ex.Host
6

e869.protoex
host.proto:
x869Ö£ (.ex.Host
6

e870.protoex
host.proto:
x870Ü£ (.ex.Host
6

e871.protoex
host.proto:
x871á£ (.ex.Host
6

e872.protoex
host.proto:
x872à£ (.ex.Host
6

e873.protoex
host.proto:
x873â£ (.ex.Host
6

e874.protoex
host.proto:
x874ä£ (.ex.Host
6

e875.protoex
host.proto:
x875ã£ (.ex.Host
6

e876.protoex
host.proto:
x876å£ (.ex.Host
6

e877.protoex
host.proto:
x877ç£ (.ex.Host
6

e878.protoex
host.proto:
x878é£ (.ex.Host
6

e879.protoex
host.proto:
x879è£ (.ex.Host
6

e880.protoex
host.proto:
x880ê£ (.ex.Host
6

e881.protoex
host.proto:
x881ë£ (.ex.Host
6

e882.protoex
host.proto:
x882í£ (.ex.Host
6

e883.protoex
host.proto:
x883ì£ (.ex.Host
6

e884.protoex
host.proto:
x884î£ (.ex.Host
6

e885.protoex
host.proto:
x885ï£ (.ex.Host
6

e886.protoex
host.proto:
x886ñ£ (.ex.Host
6

e887.protoex
host.proto:
x887ó£ (.ex.Host
6

e888.protoex
host.proto:
x888ò£ (.ex.Host
6

e889.protoex
host.proto:
x889ô£ (.ex.Host
6

e890.protoex
host.proto:
x890ö£ (.ex.Host
6

e891.protoex
host.proto:
x891õ£ (.ex.Host
6

e892.protoex
host.proto:
x892ú£ (.ex.Host
6

e893.protoex
host.proto:
x893ù£ (.ex.Host
6

e894.protoex
host.proto:
x894û£ (.ex.Host
6

e895.protoex
host.proto:
x895ü£ (.ex.Host
6

e896.protoex
host.proto:
x896†£ (.ex.Host
6

e897.protoex
host.proto:
x897°£ (.ex.Host
6

e898.protoex
host.proto:
x898¢£ (.ex.Host
6

e899.protoex
host.proto:
x899££ (.ex.Host
6

e900.protoex
host.proto:
x900§£ (.ex.Host
6

e901.protoex
host.proto:
x901•£ (.ex.Host
6

e902.protoex
host.proto:
x902¶£ (.ex.Host
6

e903.protoex
host.proto:
x903ß£ (.ex.Host
6

e904.protoex
host.proto:
x904®£ (.ex.Host
6

e905.protoex
host.proto:
x905©£ (.ex.Host
6

e906.protoex
host.proto:
x906™£ (.ex.Host
6

e907.protoex
host.proto:
x907´£ (.ex.Host
6

e908.protoex
host.proto:
x908¨£ (.ex.Host
6

e909.protoex
host.proto:
x909≠£ (.ex.Host
6

e910.protoex
host.proto:
x910Æ£ (.ex.Host
6

e911.protoex
host.proto:
x911Ø£ (.ex.Host
6

e912.protoex
host.proto:
x912∞£ (.ex.Host
6

e913.protoex
host.proto:
x913±£ (.ex.Host
6

e914.protoex
host.proto:
x914≤£ (.ex.Host
6

e915.protoex
host.proto:
x915≥£ (.ex.Host
6

e916.protoex
host.proto:
x916¥£ (.ex.Host
6

e917.protoex
host.proto:
x917µ£ (.ex.Host
6

e918.protoex
host.proto:
x918∂£ (.ex.Host
6

e919.protoex
host.proto:
x919∑£ (.ex.Host
6

e920.protoex
host.proto:
x920∏£ (.ex.Host
6

e921.protoex
host.proto:
x921π£ (.ex.Host
6

e922.protoex
host.proto:
x922∫£ (.ex.Host
6

e923.protoex
host.proto:
x923ª£ (.ex.Host
6

e924.protoex
host.proto:
x924º£ (.ex.Host
6

e925.protoex
host.proto:
x925Ω£ (.ex.Host
6

e926.protoex
host.proto:
x926æ£ (.ex.Host
6

e927.protoex
host.proto:
x927ø£ (.ex.Host
6

e928.protoex
host.proto:
x928¿£ (.ex.Host
6

e929.protoex
host.proto:
x929¡£ (.ex.Host
6

e930.protoex
host.proto:
x930¬£ (.ex.Host
6

e931.protoex
host.proto:
x931√£ (.ex.Host
6

e932.protoex
host.proto:
x932ƒ£ (.ex.Host
6

e933.protoex
host.proto:
x933≈£ (.ex.Host
6

e934.protoex
host.proto:
x934∆£ (.ex.Host
6

e935.protoex
host.proto:
x935«£ (.ex.Host
6

e936.protoex
host.proto:
x936»£ (.ex.Host
6

e937.protoex
host.proto:
x937…£ (.ex.Host
6

e938.protoex
host.proto:
x938 £ (.ex.Host
6

e939.protoex
host.proto:
x939À£ (.ex.Host
6

e940.protoex
host.proto:
x940Ã£ (.ex.Host
6

e941.protoex
host.proto:
x941Õ£ (.ex.Host
6

e942.protoex
host.proto:
x942Œ£ (.ex.Host
6

e943.protoex
host.proto:
x943œ£ (.ex.Host
6

e944.protoex
host.proto:
x944–£ (.ex.Host
6

e945.protoex
host.proto:
x945—£ (.ex.Host
6

e946.protoex
host.proto:
x946“£ (.ex.Host
6

e947.protoex
host.proto:
x947”£ (.ex.Host
6

e948.protoex
host.proto:
x948‘£ (.ex.Host
6

e949.protoex
host.proto:
x949’£ (.ex.Host
6

e950.protoex
host.proto:
x950÷£ (.ex.Host
6

e951.protoex
host.proto:
x951◊£ (.ex.Host
6

e952.protoex
host.proto:
x952ÿ£ (.ex.Host
6

e953.protoex
host.proto:
x953Ÿ£ (.ex.Host
6

e954.protoex
host.proto:
x954⁄£ (.ex.Host
6

e955.protoex
host.proto:
x955€£ (.ex.Host
6

e956.protoex
host.proto:
x956‹£ (.ex.Host
6

e957.protoex
host.proto:
x957›£ (.ex.Host
6

e958.protoex
host.proto:
x958ﬁ£ (.ex.Host
6

e959.protoex
host.proto:
x959ﬂ£ (.ex.Host
6

e960.protoex
host.proto:
x960‡£ (.ex.Host
6

e961.protoex
host.proto:
x961·£ (.ex.Host
6

e962.protoex
host.proto:
x962‚£ (.ex.Host
6

e963.protoex
host.proto:
x963„£ (.ex.Host
6

e964.protoex
host.proto:
x964‰£ (.ex.Host
6

e965.protoex
host.proto:
x965Â£ (.ex.Host
6

e966.protoex
host.proto:
x966Ê£ (.ex.Host
6

e967.protoex
host.proto:
x967Á£ (.ex.Host
6

e968.protoex
host.proto:
x968Ë£ (.ex.Host
6

e969.protoex
host.proto:
x969È£ (.ex.Host
6

e970.protoex
host.proto:
x970Í£ (.ex.Host
6

e971.protoex
host.proto:
x971Î£ (.ex.Host
6

e972.protoex
host.proto:
x972Ï£ (.ex.Host
6

e973.protoex
host.proto:
x973Ì£ (.ex.Host
6

e974.protoex
host.proto:
x974Ó£ (.ex.Host
6

e975.protoex
host.proto:
x975Ô£ (.ex.Host
6

e976.protoex
host.proto:
x976£ (.ex.Host
6

e977.protoex
host.proto:
x977Ò£ (.ex.Host
6

e978.protoex
host.proto:
x978Ú£ (.ex.Host
6

e979.protoex
host.proto:
x979Û£ (.ex.Host
6

e980.protoex
host.proto:
x980Ù£ (.ex.Host
6

e981.protoex
host.proto:
x981ı£ (.ex.Host
6

e982.protoex
host.proto:
x982ˆ£ (.ex.Host
6

e983.protoex
host.proto:
x983˜£ (.ex.Host
6

e984.protoex
host.proto:
x984¯£ (.ex.Host
6

e985.protoex
host.proto:
x985˘£ (.ex.Host
6

e986.protoex
host.proto:
x986˙£ (.ex.Host
6

e987.protoex
host.proto:
x987˚£ (.ex.Host
6

e988.protoex
host.proto:
x988¸£ (.ex.Host
6

e989.protoex
host.proto:
x989˝£ (.ex.Host
6

e990.protoex
host.proto:
x990˛£ (.ex.Host
6

e991.protoex
host.proto:
x991ˇ£ (.ex.Host
6

e992.protoex
host.proto:
x992Ä§ (.ex.Host
6

e993.protoex
host.proto:
x993Å§ (.ex.Host
6

e994.protoex
host.proto:
x994Ç§ (.ex.Host
6

e995.protoex
host.proto:
x995É§ (.ex.Host
6

e996.protoex
host.proto:
x996Ñ§ (.ex.Host
6

e997.protoex
host.proto:
x997Ö§ (.ex.Host
6

e998.protoex
host.proto:
x998Ü§ (.ex.Host
6

e999.protoex
host.proto:
x999á§ (.ex.Host