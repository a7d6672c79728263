


host.protoex"
Host
1
e0.protoex
host.proto:
x0Ë (.ex.Host
1
e1.protoex
host.proto:
x1È (.ex.Host
1
e2.protoex
host.proto:
x2Í (.ex.Host
1
e3.protoex
host.proto:
x3Î (.ex.Host
1
e4.protoex
host.proto:
x4Ï (.ex.Host
1
e5.protoex
host.proto:
x5Ì (.ex.Host
1
e6.protoex
host.proto:
x6Ó (.ex.Host
1
e7.protoex
host.proto:
x7Ô (.ex.Host
1
e8.protoex
host.proto:
x8 (.ex.Host
1
e9.protoex
host.proto:
x9Ò (.ex.Host
3
	e10.protoex
host.proto:
x10Ú (.ex.Host
3
	e11.protoex
host.proto:
x11Û (.ex.Host
3
	e12.protoex
host.proto:
x12Ù (.ex.Host
3
	e13.protoex
host.proto:
x13ı (.ex.Host
3
	e14.protoex
host.proto:
x14ˆ (.ex.Host
3
	e15.protoex
host.proto:
x15˜ (.ex.Host
3
	e16.protoex
host.proto:
x16¯ (.ex.Host
3
	e17.protoex
host.proto:
x17˘ (.ex.Host
3
	e18.protoex
host.proto:
x18˙ (.ex.Host
3
	e19.protoex
host.proto:
x19˚ (.ex.Host
3
	e20.protoex
host.proto:
x20¸ (.ex.Host
3
	e21.protoex
host.proto:
x21˝ (.ex.Host
3
	e22.protoex
host.proto:
x22˛ (.ex.Host
3
	e23.protoex
host.proto:
x23ˇ (.ex.Host
3
	e24.protoex
host.proto:
x24Ä (.ex.Host
3
	e25.protoex
host.proto:
x25Å (.ex.Host
3
	e26.protoex
host.proto:
x26Ç (.ex.Host
3
	e27.protoex
host.proto:
x27É (.ex.Host
3
	e28.protoex
host.proto:
x28Ñ (.ex.Host
3
	e29.protoex
host.proto:
x29Ö (.ex.Host
3
	e30.protoex
host.proto:
x30Ü (.ex.Host
3
	e31.protoex
host.proto:
x31á (.ex.Host
3
	e32.protoex
host.proto:
x32à (.ex.Host
3
	e33.protoex
host.proto:
x33â (.ex.Host
3
	e34.protoex
host.proto:
x34ä (.ex.Host
3
	e35.protoex
host.proto:
x35ã (.ex.Host
3
	e36.protoex
host.proto:
x36å (.ex.Host
3
	e37.protoex
host.proto:
x37ç (.ex.Host
3
	e38.protoex
host.proto:
x38é (.ex.Host
3
	e39.protoex
host.proto:
x39è (.ex.Host
3
	e40.protoex
host.proto:
x40ê (.ex.Host
3
	e41.protoex
host.proto:
x41ë (.ex.Host
3
	e42.protoex
host.proto:
x42í (.ex.Host
3
	e43.protoex
host.proto:
x43ì (.ex.Host
3
	e44.protoex
host.proto:
x44î (.ex.Host
3
	e45.protoex
host.proto:
x45ï (.ex.Host
3
	e46.protoex
host.proto:
x46ñ (.ex.Host
3
	e47.protoex
host.proto:
x47ó (.ex.Host
3
	e48.protoex
host.proto:
x48ò (.ex.Host
3
	e49.protoex
host.proto:
x49ô (.ex.Host
3
	e50.protoex
host.proto:
x50ö (.ex.Host
3
	e51.protoex
host.proto:
x51õ (.ex.Host
3
	e52.protoex
host.proto:
x52ú (.ex.Host
3
	e53.protoex
host.proto:
x53ù (.ex.Host
3
	e54.protoex
host.proto:
x54û (.ex.Host
3
	e55.protoex
host.proto:
x55ü (.ex.Host
3
	e56.protoex
host.proto:
x56† (.ex.Host
3
	e57.protoex
host.proto:
x57° (.ex.Host
3
	e58.protoex
host.proto:
x58¢ (.ex.Host
3
	e59.protoex
host.proto:
x59£ (.ex.Host
3
	e60.protoex
host.proto:
x60§ (.ex.Host
3
	e61.protoex
host.proto:
x61• (.ex.Host
3
	e62.protoex
host.proto:
x62¶ (.ex.Host
3
	e63.protoex
host.proto:
x63ß (.ex.Host
3
	e64.protoex
host.proto:
x64® (.ex.Host
3
	e65.protoex
host.proto:
x65© (.ex.Host
3
	e66.protoex
host.proto:
x66™ (.ex.Host
3
	e67.protoex
host.proto:
x67´ (.ex.Host
3
	e68.protoex
host.proto:
x68¨ (.ex.Host
3
	e69.protoex
host.proto:
x69≠ (.ex.Host
3
	e70.protoex
host.proto:
x70Æ (.ex.Host
3
	e71.protoex
host.proto:
x71Ø (.ex.Host
3
	e72.protoex
host.proto:
x72∞ (.ex.Host
3
	e73.protoex
host.proto:
x73± (.ex.Host
3
	e74.protoex
host.proto:
x74≤ (.ex.Host
3
	e75.protoex
host.proto:
x75≥ (.ex.Host
3
	e76.protoex
host.proto:
x76¥ (.ex.Host
3
	e77.protoex
host.proto:
x77µ (.ex.Host
3
	e78.protoex
host.proto:
x78∂ (.ex.Host
3
	e79.protoex
host.proto:
x79∑ (.ex.Host
3
	e80.protoex
host.proto:
x80∏ (.ex.Host
3
	e81.protoex
host.proto:
x81π (.ex.Host
3
	e82.protoex
host.proto:
x82∫ (.ex.Host
3
	e83.protoex
host.proto:
x83ª (.ex.Host
3
	e84.protoex
host.proto:
x84º (.ex.Host
3
	e85.protoex
host.proto:
x85Ω (.ex.Host
3
	e86.protoex
host.proto:
x86æ (.ex.Host
3
	e87.protoex
host.proto:
x87ø (.ex.Host
3
	e88.protoex
host.proto:
x88¿ (.ex.Host
3
	e89.protoex
host.proto:
x89¡ (.ex.Host
3
	e90.protoex
host.proto:
x90¬ (.ex.Host
3
	e91.protoex
host.proto:
x91√ (.ex.Host
3
	e92.protoex
host.proto:
x92ƒ (.ex.Host
3
	e93.protoex
host.proto:
x93≈ (.ex.Host
3
	e94.protoex
host.proto:
x94∆ (.ex.Host
3
	e95.protoex
host.proto:
x95« (.ex.Host
3
	e96.protoex
host.proto:
x96» (.ex.Host
3
	e97.protoex
host.proto:
x97… (.ex.Host
3
	e98.protoex
host.proto:
x98  (.ex.Host
3
	e99.protoex
host.proto:
x99À (.ex.Host
5

e100.protoex
host.proto:
x100Ã (.ex.Host
5

e101.protoex
host.proto:
x101Õ (.ex.Host
5

e102.protoex
host.proto:
x102Œ (.ex.Host
5

e103.protoex
host.proto:
x103œ (.ex.Host
5

e104.protoex
host.proto:
x104– (.ex.Host
5

e105.protoex
host.proto:
x105— (.ex.Host
5

e106.protoex
host.proto:
x106“ (.ex.Host
5

e107.protoex
host.proto:
x107” (.ex.Host
5

e108.protoex
host.proto:
x108‘ (.ex.Host
5

e109.protoex
host.proto:
x109’ (.ex.Host
5

e110.protoex
host.proto:
x110÷ (.ex.Host
5

e111.protoex
host.proto:
x111◊ (.ex.Host
5

e112.protoex
host.proto:
x112ÿ (.ex.Host
5

e113.protoex
host.proto:
x113Ÿ (.ex.Host
5

e114.protoex
host.proto:
x114⁄ (.ex.Host
5

e115.protoex
host.proto:
x115€ (.ex.Host
5

e116.protoex
host.proto:
x116‹ (.ex.Host
5

e117.protoex
host.proto:
x117› (.ex.Host
5

e118.protoex
host.proto:
x118ﬁ (.ex.Host
5

e119.protoex
host.proto:
x119ﬂ (.ex.Host
5

e120.protoex
host.proto:
x120‡ (.ex.Host
5

e121.protoex
host.proto:
x121· (.ex.Host
5

e122.protoex
host.proto:
x122‚ (.ex.Host
5

e123.protoex
host.proto:
x123„ (.ex.Host
5

e124.protoex
host.proto:
x124‰ (.ex.Host
5

e125.protoex
host.proto:
x125Â (.ex.Host
5

e126.protoex
host.proto:
x126Ê (.ex.Host
5

e127.protoex
host.proto:
x127Á (.ex.Host
5

e128.protoex
host.proto:
x128Ë (.ex.Host
5

e129.protoex
host.proto:
x129È (.ex.Host
5

e130.protoex
host.proto:
x130Í (.ex.Host
5

e131.protoex
host.proto:
x131Î (.ex.Host
5

e132.protoex
host.proto:
x132Ï (.ex.Host
5

e133.protoex
host.proto:
x133Ì (.ex.Host
5

e134.protoex
host.proto:
x134Ó (.ex.Host
5

e135.protoex
host.proto:
x135Ô (.ex.Host
5

e136.protoex
host.proto:
x136 (.ex.Host
5

e137.protoex
host.proto:
x137Ò (.ex.Host
5

e138.protoex
host.proto:
x138Ú (.ex.Host
5

e139.protoex
host.proto:
x139Û (.ex.Host
5

e140.protoex
host.proto:
x140Ù (.ex.Host
5

e141.protoex
host.proto:
x141ı (.ex.Host
5

e142.protoex
host.proto:
x142ˆ (.ex.Host
5

e143.protoex
host.proto:
x143˜ (.ex.Host
5

e144.protoex
host.proto:
x144¯ (.ex.Host
5

e145.protoex
host.proto:
x145˘ (.ex.Host
5

e146.protoex
host.proto:
x146˙ (.ex.Host
5

e147.protoex
host.proto:
x147˚ (.ex.Host
5

e148.protoex
host.proto:
x148¸ (.ex.Host
5

e149.protoex
host.proto:
x149˝ (.ex.Host
5

e150.protoex
host.proto:
x150˛ (.ex.Host
5

e151.protoex
host.proto:
x151ˇ (.ex.Host
5

e152.protoex
host.proto:
x152Ä	 (.ex.Host
5

e153.protoex
host.proto:
x153Å	 (.ex.Host
5

e154.protoex
host.proto:
x154Ç	 (.ex.Host
5

e155.protoex
host.proto:
x155É	 (.ex.Host
5

e156.protoex
host.proto:
x156Ñ	 (.ex.Host
5

e157.protoex
host.proto:
x157Ö	 (.ex.Host
5

e158.protoex
host.proto:
x158Ü	 (.ex.Host
5

e159.protoex
host.proto:
x159á	 (.ex.Host
5

e160.protoex
host.proto:
x160à	 (.ex.Host
5

e161.protoex
host.proto:
x161â	 (.ex.Host
5

e162.protoex
host.proto:
x162ä	 (.ex.Host
5

e163.protoex
host.proto:
x163ã	 (.ex.Host
5

e164.protoex
host.proto:
x164å	 (.ex.Host
5

e165.protoex
host.proto:
x165ç	 (.ex.Host
5

e166.protoex
host.proto:
x166é	 (.ex.Host
5

e167.protoex
host.proto:
x167è	 (.ex.Host
5

e168.protoex
host.proto:
x168ê	 (.ex.Host
5

e169.protoex
host.proto:
x169ë	 (.ex.Host
5

e170.protoex
host.proto:
x170í	 (.ex.Host
5

e171.protoex
host.proto:
x171ì	 (.ex.Host
5

e172.protoex
host.proto:
x172î	 (.ex.Host
5

e173.protoex
host.proto:
x173ï	 (.ex.Host
5

e174.protoex
host.proto:
x174ñ	 (.ex.Host
5

e175.protoex
host.proto:
x175ó	 (.ex.Host
5

e176.protoex
host.proto:
x176ò	 (.ex.Host
5

e177.protoex
host.proto:
x177ô	 (.ex.Host
5

e178.protoex
host.proto:
x178ö	 (.ex.Host
5

e179.protoex
host.proto:
x179õ	 (.ex.Host
5

e180.protoex
host.proto:
x180ú	 (.ex.Host
5

e181.protoex
host.proto:
x181ù	 (.ex.Host
5

e182.protoex
host.proto:
x182û	 (.ex.Host
5

e183.protoex
host.proto:
x183ü	 (.ex.Host
5

e184.protoex
host.proto:
x184†	 (.ex.Host
5

e185.protoex
host.proto:
x185°	 (.ex.Host
5

e186.protoex
host.proto:
x186¢	 (.ex.Host
5

e187.protoex
host.proto:
x187£	 (.ex.Host
5

e188.protoex
host.proto:
x188§	 (.ex.Host
5

e189.protoex
host.proto:
x189•	 (.ex.Host
5

e190.protoex
host.proto:
x190¶	 (.ex.Host
5

e191.protoex
host.proto:
x191ß	 (.ex.Host
5

e192.protoex
host.proto:
x192®	 (.ex.Host
5

e193.protoex
host.proto:
x193©	 (.ex.Host
5

e194.protoex
host.proto:
x194™	 (.ex.Host
5

e195.protoex
host.proto:
x195´	 (.ex.Host
5

e196.protoex
host.proto:
x196¨	 (.ex.Host
5

e197.protoex
host.proto:
x197≠	 (.ex.Host
5

e198.protoex
host.proto:
x198Æ	 (.ex.Host
5

e199.protoex
host.proto:
x199Ø	 (.ex.Host
5

e200.protoex
host.proto:
x200∞	 (.ex.Host
5

e201.protoex
host.proto:
x201±	 (.ex.Host
5

e202.protoex
host.proto:
x202≤	 (.ex.Host
5

e203.protoex
host.proto:
x203≥	 (.ex.Host
5

e204.protoex
host.proto:
x204¥	 (.ex.Host
5

e205.protoex
host.proto:
x205µ	 (.ex.Host
5

e206.protoex
host.proto:
x206∂	 (.ex.Host
5

e207.protoex
host.proto:
x207∑	 (.ex.Host
5

e208.protoex
host.proto:
x208∏	 (.ex.Host
5

e209.protoex
host.proto:
x209π	 (.ex.Host
5

e210.protoex
host.proto:
x210∫	 (.ex.Host
5

e211.protoex
host.proto:
x211ª	 (.ex.Host
5

e212.protoex
host.proto:
x212º	 (.ex.Host
5

e213.protoex
host.proto:
x213Ω	 (.ex.Host
5

e214.protoex
host.proto:
x214æ	 (.ex.Host
5

e215.protoex
host.proto:
x215ø	 (.ex.Host
5

e216.protoex
host.proto:
x216¿	 (.ex.Host
5

e217.protoex
host.proto:
x217¡	 (.ex.Host
5

e218.protoex
host.proto:
x218¬	 (.ex.Host
5

e219.protoex
host.proto:
x219√	 (.ex.Host
5

e220.protoex
host.proto:
x220ƒ	 (.ex.Host
5

e221.protoex
host.proto:
x221≈	 (.ex.Host
5

e222.protoex
host.proto:
x222∆	 (.ex.Host
5

e223.protoex
host.proto:
x223«	 (.ex.Host
5

e224.protoex
host.proto:
x224»	 (.ex.Host
5

e225.protoex
host.proto:
x225…	 (.ex.Host
5

e226.protoex
host.proto:
x226 	 (.ex.Host
5

e227.protoex
host.proto:
x227À	 (.ex.Host
5

e228.protoex
host.proto:
x228Ã	 (.ex.Host
5

e229.protoex
host.proto:
x229Õ	 (.ex.Host
5

e230.protoex
host.proto:
x230Œ	 (.ex.Host
5

e231.protoex
host.proto:
x231œ	 (.ex.Host
5

e232.protoex
host.proto:
x232–	 (.ex.Host
5

e233.protoex
host.proto:
x233—	 (.ex.Host
5

e234.protoex
host.proto:
x234“	 (.ex.Host
5

e235.protoex
host.proto:
x235”	 (.ex.Host
5

e236.protoex
host.proto:
x236‘	 (.ex.Host
5

e237.protoex
host.proto:
x237’	 (.ex.Host
5

e238.protoex
host.proto:
x238÷	 (.ex.Host
5

e239.protoex
host.proto:
x239◊	 (.ex.Host
5

e240.protoex
host.proto:
x240ÿ	 (.ex.Host
5

e241.protoex
host.proto:
x241Ÿ	 (.ex.Host
5

e242.protoex
host.proto:
x242⁄	 (.ex.Host
5

e243.protoex
host.proto:
x243€	 (.ex.Host
5

e244.protoex
host.proto:
x244‹	 (.ex.Host
5

e245.protoex
host.proto:
x245›	 (.ex.Host
5

e246.protoex
host.proto:
x246ﬁ	 (.ex.Host
5

e247.protoex
host.proto:
x247ﬂ	 (.ex.Host
5

e248.protoex
host.proto:
x248‡	 (.ex.Host
5

e249.protoex
host.proto:
x249·	 (.ex.Host
5

e250.protoex
host.proto:
x250‚	 (.ex.Host
5

e251.protoex
host.proto:
x251„	 (.ex.Host
5

e252.protoex
host.proto:
x252‰	 (.ex.Host
5

e253.protoex
host.proto:
x253Â	 (.ex.Host
5

e254.protoex
host.proto:
x254Ê	 (.ex.Host
5

e255.protoex
host.proto:
x255Á	 (.ex.Host
5

e256.protoex
host.proto:
x256Ë	 (.ex.Host
5

e257.protoex
host.proto:
x257È	 (.ex.Host
5

e258.protoex
host.proto:
x258Í	 (.ex.Host
5

e259.protoex
host.proto:
x259Î	 (.ex.Host
5

e260.protoex
host.proto:
x260Ï	 (.ex.Host
5

e261.protoex
host.proto:
x261Ì	 (.ex.Host
5

e262.protoex
host.proto:
x262Ó	 (.ex.Host
5

e263.protoex
host.proto:
x263Ô	 (.ex.Host
5

e264.protoex
host.proto:
x264	 (.ex.Host
5

e265.protoex
host.proto:
x265Ò	 (.ex.Host
5

e266.protoex
host.proto:
x266Ú	 (.ex.Host
5

e267.protoex
host.proto:
x267Û	 (.ex.Host
5

e268.protoex
host.proto:
x268Ù	 (.ex.Host
5

e269.protoex
host.proto:
x269ı	 (.ex.Host
5

e270.protoex
host.proto:
x270ˆ	 (.ex.Host
5

e271.protoex
host.proto:
x271˜	 (.ex.Host
5

e272.protoex
host.proto:
x272¯	 (.ex.Host
5

e273.protoex
host.proto:
x273˘	 (.ex.Host
5

e274.protoex
host.proto:
x274˙	 (.ex.Host
5

e275.protoex
host.proto:
x275˚	 (.ex.Host
5

e276.protoex
host.proto:
x276¸	 (.ex.Host
5

e277.protoex
host.proto:
x277˝	 (.ex.Host
5

e278.protoex
host.proto:
x278˛	 (.ex.Host
5

e279.protoex
host.proto:
x279ˇ	 (.ex.Host
5

e280.protoex
host.proto:
x280Ä
 (.ex.Host
5

e281.protoex
host.proto:
x281Å
 (.ex.Host
5

e282.protoex
host.proto:
x282Ç
 (.ex.Host
5

e283.protoex
host.proto:
x283É
 (.ex.Host
5

e284.protoex
host.proto:
x284Ñ
 (.ex.Host
5

e285.protoex
host.proto:
x285Ö
 (.ex.Host
5

e286.protoex
host.proto:
x286Ü
 (.ex.Host
5

e287.protoex
host.proto:
x287á
 (.ex.Host
5

e288.protoex
host.proto:
x288à
 (.ex.Host
5

e289.protoex
host.proto:
x289â
 (.ex.Host
5

e290.protoex
host.proto:
x290ä
 (.ex.Host
5

e291.protoex
host.proto:
x291ã
 (.ex.Host
5

e292.protoex
host.proto:
x292å
 (.ex.Host
5

e293.protoex
host.proto:
x293ç
 (.ex.Host
5

e294.protoex
host.proto:
x294é
 (.ex.Host
5

e295.protoex
host.proto:
x295è
 (.ex.Host
5

e296.protoex
host.proto:
x296ê
 (.ex.Host
5

e297.protoex
host.proto:
x297ë
 (.ex.Host
5

e298.protoex
host.proto:
x298í
 (.ex.Host
5

e299.protoex
host.proto:
x299ì
 (.ex.Host
5

e300.protoex
host.proto:
x300î
 (.ex.Host
5

e301.protoex
host.proto:
x301ï
 (.ex.Host
5

e302.protoex
host.proto:
x302ñ
 (.ex.Host
5

e303.protoex
host.proto:
x303ó
 (.ex.Host
5

e304.protoex
host.proto:
x304ò
 (.ex.Host
5

e305.protoex
host.proto:
x305ô
 (.ex.Host
5

e306.protoex
host.proto:
x306ö
 (.ex.Host
5

e307.protoex
host.proto:
x307õ
 (.ex.Host
5

e308.protoex
host.proto:
x308ú
 (.ex.Host
5

e309.protoex
host.proto:
x309ù
 (.ex.Host
5

e310.protoex
host.proto:
x310û
 (.ex.Host
5

e311.protoex
host.proto:
x311ü
 (.ex.Host
5

e312.protoex
host.proto:
x312†
 (.ex.Host
5

e313.protoex
host.proto:
x313°
 (.ex.Host
5

e314.protoex
host.proto:
x314¢
 (.ex.Host
5

e315.protoex
host.proto:
x315£
 (.ex.Host
5

e316.protoex
host.proto:
x316§
 (.ex.Host
5

e317.protoex
host.proto:
x317•
 (.ex.Host
5

e318.protoex
host.proto:
x318¶
 (.ex.Host
5

e319.protoex
host.proto:
x319ß
 (.ex.Host
5

e320.protoex
host.proto:
x320®
 (.ex.Host
5

e321.protoex
host.proto:
x321©
 (.ex.Host
5

e322.protoex
host.proto:
x322™
 (.ex.Host
5

e323.protoex
host.proto:
x323´
 (.ex.Host
5

e324.protoex
host.proto:
x324¨
 (.ex.Host
5

e325.protoex
host.proto:
x325≠
 (.ex.Host
5

e326.protoex
host.proto:
x326Æ
 (.ex.Host
5

e327.protoex
host.proto:
x327Ø
 (.ex.Host
5

e328.protoex
host.proto:
x328∞
 (.ex.Host
5

e329.protoex
host.proto:
x329±
 (.ex.Host
5

e330.protoex
host.proto:
x330≤
 (.ex.Host
5

e331.protoex
host.proto:
x331≥
 (.ex.Host
5

e332.protoex
host.proto:
x332¥
 (.ex.Host
5

e333.protoex
host.proto:
x333µ
 (.ex.Host
5

e334.protoex
host.proto:
x334∂
 (.ex.Host
5

e335.protoex
host.proto:
x335∑
 (.ex.Host
5

e336.protoex
host.proto:
x336∏
 (.ex.Host
5

e337.protoex
host.proto:
x337π
 (.ex.Host
5

e338.protoex
host.proto:
x338∫
 (.ex.Host
5

e339.protoex
host.proto:
x339ª
 (.ex.Host
5

e340.protoex
host.proto:
x340º
 (.ex.Host
5

e341.protoex
host.proto:
x341Ω
 (.ex.Host
5

e342.protoex
host.proto:
x342æ
 (.ex.Host
5

e343.protoex
host.proto:
x343ø
 (.ex.Host
5

e344.protoex
host.proto:
x344¿
 (.ex.Host
5

e345.protoex
host.proto:
x345¡
 (.ex.Host
5

e346.protoex
host.proto:
x346¬
 (.ex.Host
5

e347.protoex
host.proto:
x347√
 (.ex.Host
5

e348.protoex
host.proto:
x348ƒ
 (.ex.Host
5

e349.protoex
host.proto:
x349≈
 (.ex.Host
5

e350.protoex
host.proto:
x350∆
 (.ex.Host
5

e351.protoex
host.proto:
x351«
 (.ex.Host
5

e352.protoex
host.proto:
x352»
 (.ex.Host
5

e353.protoex
host.proto:
x353…
 (.ex.Host
5

e354.protoex
host.proto:
x354 
 (.ex.Host
5

e355.protoex
host.proto:
x355À
 (.ex.Host
5

e356.protoex
host.proto:
x356Ã
 (.ex.Host
5

e357.protoex
host.proto:
x357Õ
 (.ex.Host
5

e358.protoex
host.proto:
x358Œ
 (.ex.Host
5

e359.protoex
host.proto:
x359œ
 (.ex.Host
5

e360.protoex
host.proto:
x360–
 (.ex.Host
5

e361.protoex
host.proto:
x361—
 (.ex.Host
5

e362.protoex
host.proto:
x362“
 (.ex.Host
5

e363.protoex
host.proto:
x363”
 (.ex.Host
5

e364.protoex
host.proto:
x364‘
 (.ex.Host
5

e365.protoex
host.proto:
x365’
 (.ex.Host
5

e366.protoex
host.proto:
x366÷
 (.ex.Host
5

e367.protoex
host.proto:
x367◊
 (.ex.Host
5

e368.protoex
host.proto:
x368ÿ
 (.ex.Host
5

e369.protoex
host.proto:
x369Ÿ
 (.ex.Host
5

e370.protoex
host.proto:
x370⁄
 (.ex.Host
5

e371.protoex
host.proto:
x371€
 (.ex.Host
5

e372.protoex
host.proto:
x372‹
 (.ex.Host
5

e373.protoex
host.proto:
x373›
 (.ex.Host
5

e374.protoex
host.proto:
x374ﬁ
 (.ex.Host
5

e375.protoex
host.proto:
x375ﬂ
 (.ex.Host
5

e376.protoex
host.proto:
x376‡
 (.ex.Host
5

e377.protoex
host.proto:
x377·
 (.ex.Host
5

e378.protoex
host.proto:
x378‚
 (.ex.Host
5

e379.protoex
host.proto:
x379„
 (.ex.Host
5

e380.protoex
host.proto:
x380‰
 (.ex.Host
5

e381.protoex
host.proto:
x381Â
 (.ex.Host
5

e382.protoex
host.proto:
x382Ê
 (.ex.Host
5

e383.protoex
host.proto:
x383Á
 (.ex.Host
5

e384.protoex
host.proto:
x384Ë
 (.ex.Host
5

e385.protoex
host.proto:
x385È
 (.ex.Host
5

e386.protoex
host.proto:
x386Í
 (.ex.Host
5

e387.protoex
host.proto:
x387Î
 (.ex.Host
5

e388.protoex
host.proto:
x388Ï
 (.ex.Host
5

e389.protoex
host.proto:
x389Ì
 (.ex.Host
5

e390.protoex
host.proto:
x390Ó
 (.ex.Host
5

e391.protoex
host.proto:
x391Ô
 (.ex.Host
5

e392.protoex
host.proto:
x392
 (.ex.Host
5

e393.protoex
host.proto:
x393Ò
 (.ex.Host
5

e394.protoex
host.proto:
x394Ú
 (.ex.Host
5

e395.protoex
host.proto:
x395Û
 (.ex.Host
5

e396.protoex
host.proto:
x396Ù
 (.ex.Host
5

e397.protoex
host.proto:
x397ı
 (.ex.Host
5

e398.protoex
host.proto:
x398ˆ
 (.ex.Host
5

e399.protoex
host.proto:
x399˜
 (.ex.Host
5

e400.protoex
host.proto:
x400¯
 (.ex.Host
5

e401.protoex
host.proto:
x401˘
 (.ex.Host
5

e402.protoex
host.proto:
x402˙
 (.ex.Host
5

e403.protoex
host.proto:
x403˚
 (.ex.Host
5

e404.protoex
host.proto:
x404¸
 (.ex.Host
5

e405.protoex
host.proto:
x405˝
 (.ex.Host
5

e406.protoex
host.proto:
x406˛
 (.ex.Host
5

e407.protoex
host.proto:
x407ˇ
 (.ex.Host
5

e408.protoex
host.proto:
x408Ä (.ex.Host
5

e409.protoex
host.proto:
x409Å (.ex.Host
5

e410.protoex
host.proto:
x410Ç (.ex.Host
5

e411.protoex
host.proto:
x411É (.ex.Host
5

e412.protoex
host.proto:
x412Ñ (.ex.Host
5

e413.protoex
host.proto:
x413Ö (.ex.Host
5

e414.protoex
host.proto:
x414Ü (.ex.Host
5

e415.protoex
host.proto:
x415á (.ex.Host
5

e416.protoex
host.proto:
x416à (.ex.Host
5

e417.protoex
host.proto:
x417â (.ex.Host
5

e418.protoex
host.proto:
x418ä (.ex.Host
5

e419.protoex
host.proto:
x419ã (.ex.Host
5

e420.protoex
host.proto:
x420å (.ex.Host
5

e421.protoex
host.proto:
x421ç (.ex.Host
5

e422.protoex
host.proto:
x422é (.ex.Host
5

e423.protoex
host.proto:
x423è (.ex.Host
5

e424.protoex
host.proto:
x424ê (.ex.Host
5

e425.protoex
host.proto:
x425ë (.ex.Host
5

e426.protoex
host.proto:
x426í (.ex.Host
5

e427.protoex
host.proto:
x427ì (.ex.Host
5

e428.protoex
host.proto:
x428î (.ex.Host
5

e429.protoex
host.proto:
x429ï (.ex.Host
5

e430.protoex
host.proto:
x430ñ (.ex.Host
5

e431.protoex
host.proto:
x431ó (.ex.Host
5

e432.protoex
host.proto:
x432ò (.ex.Host
5

e433.protoex
host.proto:
x433ô (.ex.Host
5

e434.protoex
host.proto:
x434ö (.ex.Host
5

e435.protoex
host.proto:
x435õ (.ex.Host
5

e436.protoex
host.proto:
x436ú (.ex.Host
5

e437.protoex
host.proto:
x437ù (.ex.Host
5

e438.protoex
host.proto:
x438û (.ex.Host
5

e439.protoex
host.proto:
x439ü (.ex.Host
5

e440.protoex
host.proto:
x440† (.ex.Host
5

e441.protoex
host.proto:
x441° (.ex.Host
5

e442.protoex
host.proto:
x442¢ (.ex.Host
5

e443.protoex
host.proto:
x443£ (.ex.Host
5

e444.protoex
host.proto:
x444§ (.ex.Host
5

e445.protoex
host.proto:
x445• (.ex.Host
5

e446.protoex
host.proto:
x446¶ (.ex.Host
5

e447.protoex
host.proto:
x447ß (.ex.Host
5

e448.protoex
host.proto:
x448® (.ex.Host
5

e449.protoex
host.proto:
x449© (.ex.Host
5

e450.protoex
host.proto:
x450™ (.ex.Host
5

e451.protoex
host.proto:
x451´ (.ex.Host
5

e452.protoex
host.proto:
x452¨ (.ex.Host
5

e453.protoex
host.proto:
x453≠ (.ex.Host
5

e454.protoex
host.proto:
x454Æ (.ex.Host
5

e455.protoex
host.proto:
x455Ø (.ex.Host
5

e456.protoex
host.proto:
x456∞ (.ex.Host
5

e457.protoex
host.proto:
x457± (.ex.Host
5

e458.protoex
host.proto:
x458≤ (.ex.Host
5

e459.protoex
host.proto:
x459≥ (.ex.Host
5

e460.protoex
host.proto:
x460¥ (.ex.Host
5

e461.protoex
host.proto:
x461µ (.ex.Host
5

e462.protoex
host.proto:
x462∂ (.ex.Host
5

e463.protoex
host.proto:
x463∑ (.ex.Host
5

e464.protoex
host.proto:
x464∏ (.ex.Host
5

e465.protoex
host.proto:
x465π (.ex.Host
5

e466.protoex
host.proto:
x466∫ (.ex.Host
5

e467.protoex
host.proto:
x467ª (.ex.Host
5

e468.protoex
host.proto:
x468º (.ex.Host
5

e469.protoex
host.proto:
x469Ω (.ex.Host
5

e470.protoex
host.proto:
x470æ (.ex.Host
5

e471.protoex
host.proto:
x471ø (.ex.Host
5

e472.protoex
host.proto:
x472¿ (.ex.Host
5

e473.protoex
host.proto:
x473¡ (.ex.Host
5

e474.protoex
host.proto:
x474¬ (.ex.Host
5

e475.protoex
host.proto:
x475√ (.ex.Host
5

e476.protoex
host.proto:
x476ƒ (.ex.Host
5

e477.protoex
host.proto:
x477≈ (.ex.Host
5

e478.protoex
host.proto:
x478∆ (.ex.Host
5

e479.protoex
host.proto:
x479« (.ex.Host
5

e480.protoex
host.proto:
x480» (.ex.Host
5

e481.protoex
host.proto:
x481… (.ex.Host
5

e482.protoex
host.proto:
x482  (.ex.Host
5

e483.protoex
host.proto:
x483À (.ex.Host
5

e484.protoex
host.proto:
x484Ã (.ex.Host
5

e485.protoex
host.proto:
x485Õ (.ex.Host
5

e486.protoex
host.proto:
x486Œ (.ex.Host
5

e487.protoex
host.proto:
x487œ (.ex.Host
5

e488.protoex
host.proto:
x488– (.ex.Host
5

e489.protoex
host.proto:
x489— (.ex.Host
5

e490.protoex
host.proto:
x490“ (.ex.Host
5

e491.protoex
host.proto:
x491” (.ex.Host
5

e492.protoex
host.proto:
x492‘ (.ex.Host
5

e493.protoex
host.proto:
x493’ (.ex.Host
5

e494.protoex
host.proto:
x494÷ (.ex.Host
5

e495.protoex
host.proto:
x495◊ (.ex.Host
5

e496.protoex
host.proto:
x496ÿ (.ex.Host
5

e497.protoex
host.proto:
x497Ÿ (.ex.Host
5

e498.protoex
host.proto:
x498⁄ (.ex.Host
5

e499.protoex
host.proto:
x499€ (.ex.Host
5

e500.protoex
host.proto:
x500‹ (.ex.Host
5

e501.protoex
host.proto:
x501› (.ex.Host
5

e502.protoex
host.proto:
x502ﬁ (.ex.Host
5

e503.protoex
host.proto:
x503ﬂ (.ex.Host
5

e504.protoex
host.proto:
x504‡ (.ex.Host
5

e505.protoex
host.proto:
x505· (.ex.Host
5

e506.protoex
host.proto:
x506‚ (.ex.Host
5

e507.protoex
host.proto:
x507„ (.ex.Host
5

e508.protoex
host.proto:
x508‰ (.ex.Host
5

e509.protoex
host.proto:
x509Â (.ex.Host
5

e510.protoex
host.proto:
x510Ê (.ex.Host
5

e511.protoex
host.proto:
x511Á (.ex.Host
5

e512.protoex
host.proto:
x512Ë (.ex.Host
5

e513.protoex
host.proto:
x513È (.ex.Host
5

e514.protoex
host.proto:
x514Í (.ex.Host
5

e515.protoex
host.proto:
x515Î (.ex.Host
5

e516.protoex
host.proto:
x516Ï (.ex.Host
5

e517.protoex
host.proto:
x517Ì (.ex.Host
5

e518.protoex
host.proto:
x518Ó (.ex.Host
5

e519.protoex
host.proto:
x519Ô (.ex.Host
5

e520.protoex
host.proto:
x520 (.ex.Host
5

e521.protoex
host.proto:
x521Ò (.ex.Host
5

e522.protoex
host.proto:
x522Ú (.ex.Host
5

e523.protoex
host.proto:
x523Û (.ex.Host
5

e524.protoex
host.proto:
x524Ù (.ex.Host
5

e525.protoex
host.proto:
x525ı (.ex.Host
5

e526.protoex
host.proto:
x526ˆ (.ex.Host
5

e527.protoex
host.proto:
x527˜ (.ex.Host
5

e528.protoex
host.proto:
x528¯ (.ex.Host
5

e529.protoex
host.proto:
x529˘ (.ex.Host
5

e530.protoex
host.proto:
x530˙ (.ex.Host
5

e531.protoex
host.proto:
x531˚ (.ex.Host
5

e532.protoex
host.proto:
x532¸ (.ex.Host
5

e533.protoex
host.proto:
x533˝ (.ex.Host
5

e534.protoex
host.proto:
x534˛ (.ex.Host
5

e535.protoex
host.proto:
x535ˇ (.ex.Host
5

e536.protoex
host.proto:
x536Ä (.ex.Host
5

e537.protoex
host.proto:
x537Å (.ex.Host
5

e538.protoex
host.proto:
x538Ç (.ex.Host
5

e539.protoex
host.proto:
x539É (.ex.Host
5

e540.protoex
host.proto:
x540Ñ (.ex.Host
5

e541.protoex
host.proto:
x541Ö (.ex.Host
5

e542.protoex
host.proto:
x542Ü (.ex.Host
5

e543.protoex
host.proto:
x543á (.ex.Host
5

e544.protoex
host.proto:
x544à (.ex.Host
5

e545.protoex
host.proto:
x545â (.ex.Host
5

e546.protoex
host.proto:
x546ä (.ex.Host
5

e547.protoex
host.proto:
x547ã (.ex.Host
5

e548.protoex
host.proto:
x548å (.ex.Host
5

e549.protoex
host.proto:
x549ç (.ex.Host
5

e550.protoex
host.proto:
x550é (.ex.Host
5

e551.protoex
host.proto:
x551è (.ex.Host
5

e552.protoex
host.proto:
x552ê (.ex.Host
5

e553.protoex
host.proto:
x553ë (.ex.Host
5

e554.protoex
host.proto:
x554í (.ex.Host
5

e555.protoex
host.proto:
x555ì (.ex.Host
5

e556.protoex
host.proto:
x556î (.ex.Host
5

e557.protoex
host.proto:
x557ï (.ex.Host
5

e558.protoex
host.proto:
x558ñ (.ex.Host
5

e559.protoex
host.proto:
x559ó (.ex.Host
5

e560.protoex
host.proto:
x560ò (.ex.Host
5

e561.protoex
host.proto:
x561ô (.ex.Host
5

e562.protoex
host.proto:
x562ö (.ex.Host
5

e563.protoex
host.proto:
x563õ (.ex.Host
5

e564.protoex
host.proto:
x564ú (.ex.Host
5

e565.protoex
host.proto:
x565ù (.ex.Host
5

e566.protoex
host.proto:
x566û (.ex.Host
5

e567.protoex
host.proto:
x567ü (.ex.Host
5

e568.protoex
host.proto:
x568† (.ex.Host
5

e569.protoex
host.proto:
x569° (.ex.Host
5

e570.protoex
host.proto:
x570¢ (.ex.Host
5

e571.protoex
host.proto:
x571£ (.ex.Host
5

e572.protoex
host.proto:
x572§ (.ex.Host
5

e573.protoex
host.proto:
x573• (.ex.Host
5

e574.protoex
host.proto:
x574¶ (.ex.Host
5

e575.protoex
host.proto:
x575ß (.ex.Host
5

e576.protoex
host.proto:
x576® (.ex.Host
5

e577.protoex
host.proto:
x577© (.ex.Host
5

e578.protoex
host.proto:
x578™ (.ex.Host
5

e579.protoex
host.proto:
x579´ (.ex.Host
5

e580.protoex
host.proto:
x580¨ (.ex.Host
5

e581.protoex
host.proto:
x581≠ (.ex.Host
5

e582.protoex
host.proto:
x582Æ (.ex.Host
5

e583.protoex
host.proto:
x583Ø (.ex.Host
5

e584.protoex
host.proto:
x584∞ (.ex.Host
5

e585.protoex
host.proto:
x585± (.ex.Host
5

e586.protoex
host.proto:
x586≤ (.ex.Host
5

e587.protoex
host.proto:
x587≥ (.ex.Host
5

e588.protoex
host.proto:
x588¥ (.ex.Host
5

e589.protoex
host.proto:
x589µ (.ex.Host
5

e590.protoex
host.proto:
x590∂ (.ex.Host
5

e591.protoex
host.proto:
x591∑ (.ex.Host
5

e592.protoex
host.proto:
x592∏ (.ex.Host
5

e593.protoex
host.proto:
x593π (.ex.Host
5

e594.protoex
host.proto:
x594∫ (.ex.Host
5

e595.protoex
host.proto:
x595ª (.ex.Host
5

e596.protoex
host.proto:
x596º (.ex.Host
5

e597.protoex
host.proto:
x597Ω (.ex.Host
5

e598.protoex
host.proto:
x598æ (.ex.Host
5

e599.protoex
host.proto:
x599ø (.ex.Host
5

e600.protoex
host.proto:
x600¿ (.ex.Host
5

e601.protoex
host.proto:
x601¡ (.ex.Host
5

e602.protoex
host.proto:
x602¬ (.ex.Host
5

e603.protoex
host.proto:
x603√ (.ex.Host
5

e604.protoex
host.proto:
x604ƒ (.ex.Host
5

e605.protoex
host.proto:
x605≈ (.ex.Host
5

e606.protoex
host.proto:
x606∆ (.ex.Host
5

e607.protoex
host.proto:
x607« (.ex.Host
5

e608.protoex
host.proto:
x608» (.ex.Host
5

e609.protoex
host.proto:
x609… (.ex.Host
5

e610.protoex
host.proto:
x610  (.ex.Host
5

e611.protoex
host.proto:
x611À (.ex.Host
5

e612.protoex
host.proto:
x612Ã (.ex.Host
5

e613.protoex
host.proto:
x613Õ (.ex.Host
5

e614.protoex
host.proto:
x614Œ (.ex.Host
5

e615.protoex
host.proto:
x615œ (.ex.Host
5

e616.protoex
host.proto:
x616– (.ex.Host
5

e617.protoex
host.proto:
x617— (.ex.Host
5

e618.protoex
host.proto:
x618“ (.ex.Host
5

e619.protoex
host.proto:
x619” (.ex.Host
5

e620.protoex
host.proto:
x620‘ (.ex.Host
5

e621.protoex
host.proto:
x621’ (.ex.Host
5

e622.protoex
host.proto:
x622÷ (.ex.Host
5

e623.protoex
host.proto:
x623◊ (.ex.Host
5

e624.protoex
host.proto:
x624ÿ (.ex.Host
5

e625.protoex
host.proto:
x625Ÿ (.ex.Host
5

e626.protoex
host.proto:
x626⁄ (.ex.Host
5

e627.protoex
host.proto:
x627€ (.ex.Host
5

e628.protoex
host.proto:
x628‹ (.ex.Host
5

e629.protoex
host.proto:
x629› (.ex.Host
5

e630.protoex
host.proto:
x630ﬁ (.ex.Host
5

e631.protoex
host.proto:
x631ﬂ (.ex.Host
5

e632.protoex
host.proto:
x632‡ (.ex.Host
5

e633.protoex
host.proto:
x633· (.ex.Host
5

e634.protoex
host.proto:
x634‚ (.ex.Host
5

e635.protoex
host.proto:
x635„ (.ex.Host
5

e636.protoex
host.proto:
x636‰ (.ex.Host
5

e637.protoex
host.proto:
x637Â (.ex.Host
5

e638.protoex
host.proto:
x638Ê (.ex.Host
5

e639.protoex
host.proto:
x639Á (.ex.Host
5

e640.protoex
host.proto:
x640Ë (.ex.Host
5

e641.protoex
host.proto:
x641È (.ex.Host
5

e642.protoex
host.proto:
x642Í (.ex.Host
5

e643.protoex
host.proto:
x643Î (.ex.Host
5

e644.protoex
host.proto:
x644Ï (.ex.Host
5

e645.protoex
host.proto:
x645Ì (.ex.Host
5

e646.protoex
host.proto:
x646Ó (.ex.Host
5

e647.protoex
host.proto:
x647Ô (.ex.Host
5

e648.protoex
host.proto:
x648 (.ex.Host
5

e649.protoex
host.proto:
x649Ò (.ex.Host
5

e650.protoex
host.proto:
x650Ú (.ex.Host
5

e651.protoex
host.proto:
x651Û (.ex.Host
5

e652.protoex
host.proto:
x652Ù (.ex.Host
5

e653.protoex
host.proto:
x653ı (.ex.Host
5

e654.protoex
host.proto:
x654ˆ (.ex.Host
5

e655.protoex
host.proto:
x655˜ (.ex.Host
5

e656.protoex
host.proto:
x656¯ (.ex.Host
5

e657.protoex
host.proto:
x657˘ (.ex.Host
5

e658.protoex
host.proto:
x658˙ (.ex.Host
5

e659.protoex
host.proto:
x659˚ (.ex.Host
5

e660.protoex
host.proto:
x660¸ (.ex.Host
5

e661.protoex
host.proto:
x661˝ (.ex.Host
5

e662.protoex
host.proto:
x662˛ (.ex.Host
5

e663.protoex
host.proto:
x663ˇ (.ex.Host
5

e664.protoex
host.proto:
x664Ä (.ex.Host
5

e665.protoex
host.proto:
x665Å (.ex.Host
5

e666.protoex
host.proto:
x666Ç (.ex.Host
5

e667.protoex
host.proto:
x667É (.ex.Host
5

e668.protoex
host.proto:
x668Ñ (.ex.Host
5

e669.protoex
host.proto:
x669Ö (.ex.Host
5

e670.protoex
host.proto:
x670Ü (.ex.Host
5

e671.protoex
host.proto:
x671á (.ex.Host
5

e672.protoex
host.proto:
x672à (.ex.Host
5

e673.protoex
host.proto:
x673â (.ex.Host
5

e674.protoex
host.proto:
x674ä (.ex.Host
5

e675.protoex
host.proto:
x675ã (.ex.Host
5

e676.protoex
host.proto:
x676å (.ex.Host
5

e677.protoex
host.proto:
x677ç (.ex.Host
5

e678.protoex
host.proto:
x678é (.ex.Host
5

e679.protoex
host.proto:
x679è (.ex.Host
5

e680.protoex
host.proto:
x680ê (.ex.Host
5

e681.protoex
host.proto:
x681ë (.ex.Host
5

e682.protoex
host.proto:
x682í (.ex.Host
5

e683.protoex
host.proto:
x683ì (.ex.Host
5

e684.protoex
host.proto:
x684î (.ex.Host
5

e685.protoex
host.proto:
x685ï (.ex.Host
5

e686.protoex
host.proto:
x686ñ (.ex.Host
5

e687.protoex
host.proto:
x687ó (.ex.Host
5

e688.protoex
host.proto:
x688ò (.ex.Host
5

e689.protoex
host.proto:
x689ô (.ex.Host
5

e690.protoex
host.proto:
x690ö (.ex.Host
5

e691.protoex
host.proto:
x691õ (.ex.Host
5

e692.protoex
host.proto:
x692ú (.ex.Host
5

e693.protoex
host.proto:
x693ù (.ex.Host
5

e694.protoex
host.proto:
x694û (.ex.Host
5

e695.protoex
host.proto:
x695ü (.ex.Host
5

e696.protoex
host.proto:
x696† (.ex.Host
5

e697.protoex
host.proto:
x697° (.ex.Host
5

e698.protoex
host.proto:
x698¢ (.ex.Host
5

e699.protoex
host.proto:
x699£ (.ex.Host
5

e700.protoex
host.proto:
x700§ (.ex.Host
5

e701.protoex
host.proto:
x701• (.ex.Host
5

e702.protoex
host.proto:
x702¶ (.ex.Host
5

e703.protoex
host.proto:
x703ß (.ex.Host
5

e704.protoex
host.proto:
x704® (.ex.Host
5

e705.protoex
host.proto:
x705© (.ex.Host
5

e706.protoex
host.proto:
x706™ (.ex.Host
5

e707.protoex
host.proto:
x707´ (.ex.Host
5

e708.protoex
host.proto:
x708¨ (.ex.Host
5

e709.protoex
host.proto:
x709≠ (.ex.Host
5

e710.protoex
host.proto:
x710Æ (.ex.Host
5

e711.protoex
host.proto:
x711Ø (.ex.Host
5

e712.protoex
host.proto:
x712∞ (.ex.Host
5

e713.protoex
host.proto:
x713± (.ex.Host
5

e714.protoex
host.proto:
x714≤ (.ex.Host
5

e715.protoex
host.proto:
x715≥ (.ex.Host
5

e716.protoex
host.proto:
x716¥ (.ex.Host
5

e717.protoex
host.proto:
x717µ (.ex.Host
5

e718.protoex
host.proto:
x718∂ (.ex.Host
5

e719.protoex
host.proto:
x719∑ (.ex.Host
5

e720.protoex
host.proto:
x720∏ (.ex.Host
5

e721.protoex
host.proto:
x721π (.ex.Host
5

e722.protoex
host.proto:
x722∫ (.ex.Host
5

e723.protoex
host.proto:
x723ª (.ex.Host
5

e724.protoex
host.proto:
x724º (.ex.Host
5

e725.protoex
host.proto:
x725Ω (.ex.Host
5

e726.protoex
host.proto:
x726æ (.ex.Host
5

e727.protoex
host.proto:
x727ø (.ex.Host
5

e728.protoex
host.proto:
x728¿ (.ex.Host
5

e729.protoex
host.proto:
x729¡ (.ex.Host
5

e730.protoex
host.proto:
x730¬ (.ex.Host
5

e731.protoex
host.proto:
x731√ (.ex.Host
5

e732.protoex
host.proto:
x732ƒ (.ex.Host
5

e733.protoex
host.proto:
x733≈ (.ex.Host
5

e734.protoex
host.proto:
x734∆ (.ex.Host
5

e735.protoex
host.proto:
x735« (.ex.Host
5

e736.protoex
host.proto:
x736» (.ex.Host
5

e737.protoex
host.proto:
x737… (.ex.Host
5

e738.protoex
host.proto:
x738  (.ex.Host
5

e739.protoex
host.proto:
x739À (.ex.Host
5

e740.protoex
host.proto:
x740Ã (.ex.Host
5

e741.protoex
host.proto:
x741Õ (.ex.Host
5

e742.protoex
host.proto:
x742Œ (.ex.Host
5

e743.protoex
host.proto:
x743œ (.ex.Host
5

e744.protoex
host.proto:
x744– (.ex.Host
5

e745.protoex
host.proto:
x745— (.ex.Host
5

e746.protoex
host.proto:
x746“ (.ex.Host
5

e747.protoex
host.proto:
x747” (.ex.Host
5

e748.protoex
host.proto:
x748‘ (.ex.Host
5

e749.protoex
host.proto:
x749’ (.ex.Host
5

e750.protoex
host.proto:
x750÷ (.ex.Host
5

e751.protoex
host.proto:
x751◊ (.ex.Host
5

e752.protoex
host.proto:
x752ÿ (.ex.Host
5

e753.protoex
host.proto:
x753Ÿ (.ex.Host
5

e754.protoex
host.proto:
x754⁄ (.ex.Host
5

e755.protoex
host.proto:
x755€ (.ex.Host
5

e756.protoex
host.proto:
x756‹ (.ex.Host
5

e757.protoex
host.proto:
x757› (.ex.Host
5

e758.protoex
host.proto:
x758ﬁ (.ex.Host
5

e759.protoex
host.proto:
x759ﬂ (.ex.Host
5

e760.protoex
host.proto:
x760‡ (.ex.Host
5

e761.protoex
host.proto:
x761· (.ex.Host
5

e762.protoex
host.proto:
x762‚ (.ex.Host
5

e763.protoex
host.proto:
x763„ (.ex.Host
5

e764.protoex
host.proto:
x764‰ (.ex.Host
5

e765.protoex
host.proto:
x765Â (.ex.Host
5

e766.protoex
host.proto:
x766Ê (.ex.Host
5

e767.protoex
host.proto:
x767Á (.ex.Host
5

e768.protoex
host.proto:
x768Ë (.ex.Host
5

e769.protoex
host.proto:
x769È (.ex.Host
5

e770.protoex
host.proto:
x770Í (.ex.Host
5

e771.protoex
host.proto:
x771Î (.ex.Host
5

e772.protoex
host.proto:
x772Ï (.ex.Host
5

e773.protoex
host.proto:
x773Ì (.ex.Host
5

e774.protoex
host.proto:
x774Ó (.ex.Host
5

e775.protoex
host.proto:
x775Ô (.ex.Host
5

e776.protoex
host.proto:
x776 (.ex.Host
5

e777.protoex
host.proto:
x777Ò (.ex.Host
5

e778.protoex
host.proto:
x778Ú (.ex.Host
5

e779.protoex
host.proto:
x779Û (.ex.Host
5

e780.protoex
host.proto:
x780Ù (.ex.Host
5

e781.protoex
host.proto:
x781ı (.ex.Host
5

e782.protoex
host.proto:
x782ˆ (.ex.Host
5

e783.protoex
host.proto:
x783˜ (.ex.Host
5

e784.protoex
host.proto:
x784¯ (.ex.Host
5

e785.protoex
host.proto:
x785˘ (.ex.Host
5

e786.protoex
host.proto:
x786˙ (.ex.Host
5

e787.protoex
host.proto:
x787˚ (.ex.Host
5

e788.protoex
host.proto:
x788¸ (.ex.Host
5

e789.protoex
host.proto:
x789˝ (.ex.Host
5

e790.protoex
host.proto:
x790˛ (.ex.Host
5

e791.protoex
host.proto:
x791ˇ (.ex.Host
5

e792.protoex
host.proto:
x792Ä (.ex.Host
5

e793.protoex
host.proto:
x793Å (.ex.Host
5

e794.protoex
host.proto:
x794Ç (.ex.Host
5

e795.protoex
host.proto:
x795É (.ex.Host
5

e796.protoex
host.proto:
x796Ñ (.ex.Host
5

e797.protoex
host.proto:
x797Ö (.ex.Host
5

e798.protoex
host.proto:
x798Ü (.ex.Host
5

e799.protoex
host.proto:
x799á (.ex.Host
5

e800.protoex
host.proto:
x800à (.ex.Host
5

e801.protoex
host.proto:
x801â (.ex.Host
5

e802.protoex
host.proto:
x802ä (.ex.Host
5

e803.protoex
host.proto:
x803ã (.ex.Host
5

e804.protoex
host.proto:
x804å (.ex.Host
5

e805.protoex
host.proto:
x805ç (.ex.Host
5

e806.protoex
host.proto:
x806é (.ex.Host
5

e807.protoex
host.proto:
x807è (.ex.Host
5

e808.protoex
host.proto:
x808ê (.ex.Host
5

e809.protoex
host.proto:
x809ë (.ex.Host
5

e810.protoex
host.proto:
x810í (.ex.Host
5

e811.protoex
host.proto:
x811ì (.ex.Host
5

e812.protoex
host.proto:
x812î (.ex.Host
5

e813.protoex
host.proto:
x813ï (.ex.Host
5

e814.protoex
host.proto:
x814ñ (.ex.Host
5

e815.protoex
host.proto:
x815ó (.ex.Host
5

e816.protoex
host.proto:
x816ò (.ex.Host
5

e817.protoex
host.proto:
x817ô (.ex.Host
5

e818.protoex
host.proto:
x818ö (.ex.Host
5

e819.protoex
host.proto:
x819õ (.ex.Host
5

e820.protoex
host.proto:
x820ú (.ex.Host
5

e821.protoex
host.proto:
x821ù (.ex.Host
5

e822.protoex
host.proto:
x822û (.ex.Host
5

e823.protoex
host.proto:
x823ü (.ex.Host
5

e824.protoex
host.proto:
x824† (.ex.Host
5

e825.protoex
host.proto:
x825° (.ex.Host
5

e826.protoex
host.proto:
x826¢ (.ex.Host
5

e827.protoex
host.proto:
x827£ (.ex.Host
5

e828.protoex
host.proto:
x828§ (.ex.Host
5

e829.protoex
host.proto:
x829• (.ex.Host
5

e830.protoex
host.proto:
x830¶ (.ex.Host
5

e831.protoex
host.proto:
x831ß (.ex.Host
5

e832.protoex
host.proto:
x832® (.ex.Host
5

e833.protoex
host.proto:
x833© (.ex.Host
5

e834.protoex
host.proto:
x834™ (.ex.Host
5

e835.protoex
host.proto:
x835´ (.ex.Host
5

e836.protoex
host.proto:
x836¨ (.ex.Host
5

e837.protoex
host.proto:
x837≠ (.ex.Host
5

e838.protoex
host.proto:
x838Æ (.ex.Host
5

e839.protoex
host.proto:
x839Ø (.ex.Host
5

e840.protoex
host.proto:
x840∞ (.ex.Host
5

e841.protoex
host.proto:
x841± (.ex.Host
5

e842.protoex
host.proto:
x842≤ (.ex.Host
5

e843.protoex
host.proto:
x843≥ (.ex.Host
5

e844.protoex
host.proto:
x844¥ (.ex.Host
5

e845.protoex
host.proto:
x845µ (.ex.Host
5

e846.protoex
host.proto:
x846∂ (.ex.Host
5

e847.protoex
host.proto:
x847∑ (.ex.Host
5

e848.protoex
host.proto:
x848∏ (.ex.Host
5

e849.protoex
host.proto:
x849π (.ex.Host
5

e850.protoex
host.proto:
x850∫ (.ex.Host
5

e851.protoex
host.proto:
x851ª (.ex.Host
5

e852.protoex
host.proto:
x852º (.ex.Host
5

e853.protoex
host.proto:
x853Ω (.ex.Host
5

e854.protoex
host.proto:
x854æ (.ex.Host
5

e855.protoex
host.proto:
x855ø (.ex.Host
5

e856.protoex
host.proto:
x856¿ (.ex.Host
5

e857.protoex
host.proto:
x857¡ (.ex.Host
5

e858.protoex
host.proto:
x858¬ (.ex.Host
5

e859.protoex
host.proto:
x859√ (.ex.Host
5

e860.protoex
host.proto:
x860ƒ (.ex.Host
5

e861.protoex
host.proto:
x861≈ (.ex.Host
5

e862.protoex
host.proto:
x862∆ (.ex.Host
5

e863.protoex
host.proto:
x863« (.ex.Host
5

e864.protoex
host.proto:
x864» (.ex.Host
5

e865.protoex
host.proto:
x865… (.ex.Host
5

e866.protoex
host.proto:
x866  (.ex.Host
5

e867.protoex
host.proto:
x867À (.ex.Host
5

e868.protoex
host.proto:
x868Ã (.ex.Host
5

e869.protoex
host.proto:
x869Õ (.ex.Host
5

e870.protoex
host.proto:
x870Œ (.ex.Host
5

e871.protoex
host.proto:
x871œ (.ex.Host
5

e872.protoex
host.proto:
x872– (.ex.Host
5

e873.protoex
host.proto:
x873— (.ex.Host
5

e874.protoex
host.proto:
x874“ (.ex.Host
5

e875.protoex
host.proto:
x875” (.ex.Host
5

e876.protoex
host.proto:
x876‘ (.ex.Host
5

e877.protoex
host.proto:
x877’ (.ex.Host
5

e878.protoex
host.proto:
x878÷ (.ex.Host
5

e879.protoex
host.proto:
x879◊ (.ex.Host
5

e880.protoex
host.proto:
x880ÿ (.ex.Host
5

e881.protoex
host.proto:
x881Ÿ (.ex.Host
5

e882.protoex
host.proto:
x882⁄ (.ex.Host
5

e883.protoex
host.proto:
x883€ (.ex.Host
5

e884.protoex
host.proto:
x884‹ (.ex.Host
5

e885.protoex
host.proto:
x885› (.ex.Host
5

e886.protoex
host.proto:
x886ﬁ (.ex.Host
5

e887.protoex
host.proto:
x887ﬂ (.ex.Host
5

e888.protoex
host.proto:
x888‡ (.ex.Host
5

e889.protoex
host.proto:
x889· (.ex.Host
5

e890.protoex
host.proto:
x890‚ (.ex.Host
5

e891.protoex
host.proto:
x891„ (.ex.Host
5

e892.protoex
host.proto:
x892‰ (.ex.Host
5

e893.protoex
host.proto:
x893Â (.ex.Host
5

e894.protoex
host.proto:
x894Ê (.ex.Host
5

e895.protoex
host.proto:
x895Á (.ex.Host
5

e896.protoex
host.proto:
x896Ë (.ex.Host
5

e897.protoex
host.proto:
x897È (.ex.Host
5

e898.protoex
host.proto:
x898Í (.ex.Host
5

e899.protoex
host.proto:
x899Î (.ex.Host
5

e900.protoex
host.proto:
x900Ï (.ex.Host
5

e901.protoex
host.proto:
x901Ì (.ex.Host
5

e902.protoex
host.proto:
x902Ó (.ex.Host
5

e903.protoex
host.proto:
x903Ô (.ex.Host
5

e904.protoex
host.proto:
x904 (.ex.Host
5

e905.protoex
host.proto:
x905Ò (.ex.Host
5

e906.protoex
host.proto:
x906Ú (.ex.Host
5

e907.protoex
host.proto:
x907Û (.ex.Host
5

e908.protoex
host.proto:
x908Ù (.ex.Host
5

e909.protoex
host.proto:
x909ı (.ex.Host
5

e910.protoex
host.proto:
x910ˆ (.ex.Host
5

e911.protoex
host.proto:
x911˜ (.ex.Host
5

e912.protoex
host.proto:
x912¯ (.ex.Host
5

e913.protoex
host.proto:
x913˘ (.ex.Host
5

e914.protoex
host.proto:
x914˙ (.ex.Host
5

e915.protoex
host.proto:
x915˚ (.ex.Host
5

e916.protoex
host.proto:
x916¸ (.ex.Host
5

e917.protoex
host.proto:
x917˝ (.ex.Host
5

e918.protoex
host.proto:
x918˛ (.ex.Host
5

e919.protoex
host.proto:
x919ˇ (.ex.Host
5

e920.protoex
host.proto:
x920Ä (.ex.Host
5

e921.protoex
host.proto:
x921Å (.ex.Host
5

e922.protoex
host.proto:
x922Ç (.ex.Host
5

e923.protoex
host.proto:
x923É (.ex.Host
5

e924.protoex
host.proto:
x924Ñ (.ex.Host
5

e925.protoex
host.proto:
x925Ö (.ex.Host
5

e926.protoex
host.proto:
x926Ü (.ex.Host
5

e927.protoex
host.proto:
x927á (.ex.Host
5

e928.protoex
host.proto:
x928à (.ex.Host
5

e929.protoex
host.proto:
x929â (.ex.Host
5

e930.protoex
host.proto:
x930ä (.ex.Host
5

e931.protoex
host.proto:
x931ã (.ex.Host
5

e932.protoex
host.proto:
x932å (.ex.Host
5

e933.protoex
host.proto:
x933ç (.ex.Host
5

e934.protoex
host.proto:
x934é (.ex.Host
5

e935.protoex
host.proto:
x935è (.ex.Host
5

e936.protoex
host.proto:
x936ê (.ex.Host
5

e937.protoex
host.proto:
x937ë (.ex.Host
5

e938.protoex
host.proto:
x938í (.ex.Host
5

e939.protoex
host.proto:
x939ì (.ex.Host
5

e940.protoex
host.proto:
x940î (.ex.Host
5

e941.protoex
host.proto:
x941ï (.ex.Host
5

e942.protoex
host.proto:
x942ñ (.ex.Host
5

e943.protoex
host.proto:
x943ó (.ex.Host
5

e944.protoex
host.proto:
x944ò (.ex.Host
5

e945.protoex
host.proto:
x945ô (.ex.Host
5

e946.protoex
host.proto:
x946ö (.ex.Host
5

e947.protoex
host.proto:
x947õ (.ex.Host
5

e948.protoex
host.proto:
x948ú (.ex.Host
5

e949.protoex
host.proto:
x949ù (.ex.Host
5

e950.protoex
host.proto:
x950û (.ex.Host
5

e951.protoex
host.proto:
x951ü (.ex.Host
5

e952.protoex
host.proto:
x952† (.ex.Host
5

e953.protoex
host.proto:
x953° (.ex.Host
5

e954.protoex
host.proto:
x954¢ (.ex.Host
5

e955.protoex
host.proto:
x955£ (.ex.Host
5

e956.protoex
host.proto:
x956§ (.ex.Host
5

e957.protoex
host.proto:
x957• (.ex.Host
5

e958.protoex
host.proto:
x958¶ (.ex.Host
5

e959.protoex
host.proto:
x959ß (.ex.Host
5

e960.protoex
host.proto:
x960® (.ex.Host
5

e961.protoex
host.proto:
x961© (.ex.Host
5

e962.protoex
host.proto:
x962™ (.ex.Host
5

e963.protoex
host.proto:
x963´ (.ex.Host
5

e964.protoex
host.proto:
x964¨ (.ex.Host
5

e965.protoex
host.proto:
x965≠ (.ex.Host
5

e966.protoex
host.proto:
x966Æ (.ex.Host
5

e967.protoex
host.proto:
x967Ø (.ex.Host
5

e968.protoex
host.proto:
x968∞ (.ex.Host
5

e969.protoex
host.proto:
x969± (.ex.Host
5

e970.protoex
host.proto:
x970≤ (.ex.Host
5

e971.protoex
host.proto:
x971≥ (.ex.Host
5

e972.protoex
host.proto:
x972¥ (.ex.Host
5

e973.protoex
host.proto:
x973µ (.ex.Host
5

e974.protoex
host.proto:
x974∂ (.ex.Host
5

e975.protoex
host.proto:
x975∑ (.ex.Host
5

e976.protoex
host.proto:
x976∏ (.ex.Host
5

e977.protoex
host.proto:
x977π (.ex.Host
5

e978.protoex
host.proto:
x978∫ (.ex.Host
5

e979.protoex
host.proto:
x979ª (.ex.Host
5

e980.protoex
host.proto:
x980º (.ex.Host
5

e981.protoex
host.proto:
x981Ω (.ex.Host
5

e982.protoex
host.proto:
x982æ (.ex.Host
5

e983.protoex
host.proto:
x983ø (.ex.Host
5

e984.protoex
host.proto:
x984¿ (.ex.Host
5

e985.protoex
host.proto:
x985¡ (.ex.Host
5

e986.protoex
host.proto:
x986¬ (.ex.Host
5

e987.protoex
host.proto:
x987√ (.ex.Host
5

e988.protoex
host.proto:
x988ƒ (.ex.Host
5

e989.protoex
host.proto:
x989≈ (.ex.Host
5

e990.protoex
host.proto:
x990∆ (.ex.Host
5

e991.protoex
host.proto:
x991« (.ex.Host
5

e992.protoex
host.proto:
x992» (.ex.Host
5

e993.protoex
host.proto:
x993… (.ex.Host
5

e994.protoex
host.proto:
x994  (.ex.Host
5

e995.protoex
host.proto:
x995À (.ex.Host
5

e996.protoex
host.proto:
x996Ã (.ex.Host
5

e997.protoex
host.proto:
x997Õ (.ex.Host
5

e998.protoex
host.proto:
x998Œ (.ex.Host
5

e999.protoex
host.proto:
x999œ (.ex.Host